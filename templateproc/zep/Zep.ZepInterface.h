#pragma once

#include "templateproc/zep/Zep.Options.h"

#include <QString>
#include <QUuid>
#include <QVariant>

class IErrorLog;
class QWebEngineView;
class TSession;
class TSource;
class TZep;
class TXMLDOMDocument;

// The processor as its callers see it: options, the documents of the run, the folders, the caller's
// browser, and loading, sources, includes and the run. The processor is not thread-safe.
class IZep
{
public:
    virtual ~IZep() = default;
    virtual void SetOption(TOption option, const QVariant &value) = 0;
    virtual QVariant GetOption(TOption option) = 0;
    virtual IErrorLog &GetErrorLog() = 0;
    virtual TXMLDOMDocument &GetXmlDocument() = 0;
    virtual TSession &GetSession() = 0;
    virtual TSource &GetSource() = 0;
    virtual void SetTarget(const QString &value) = 0;
    virtual QString GetTarget() = 0;
    virtual void SetBrowser(QWebEngineView *view) = 0;
    virtual QWebEngineView *GetBrowser() = 0;
    virtual void SetInput(const QString &value) = 0;
    virtual QString GetInput() = 0;
    virtual void SetOutput(const QString &value) = 0;
    virtual QString GetOutput() = 0;
    virtual void LoadTemplate(const QString &fileName) = 0;
    // A Null value adds nothing; another processor (an IZepInst in the variant) is merged.
    virtual void AddSource(const QVariant &value, const QString &name) = 0;
    virtual void Include(const QString &value) = 0;
    // False when the template ended the run.
    virtual bool Execute() = 0;
};

// Lets a processor recognise another processor handed to it as a source.
class IZepInst
{
public:
    static inline const QUuid IID{QStringLiteral("{AF386E51-5219-488A-977E-C9A33DE3229B}")};
    virtual TZep *GetInstance() = 0;

protected:
    ~IZepInst() = default;
};

Q_DECLARE_METATYPE(IZepInst *)
