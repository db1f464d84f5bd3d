#pragma once

#include "foundation/base/StreamToText.h"
#include "foundation/base/TimeLogging.h"
#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/document/Zep.Output.Result.h"

#include <QStringList>

#include <memory>

class TContext;
class TInclude;
class TSession;
class TSource;

// The template of one processor object and its run: the template is loaded from a file or from text,
// the prefix it binds to the template language is found, and Execute transforms the document in place
// through the walk, takes the title, strips the template language's declarations and hands the result to
// the output. Running again needs the template loaded again. Used by the thread of the run only.
class TDocument : public TZelBase
{
public:
    // The source and the include documents must outlive the document.
    TDocument(TSession &session, TSource &source, TInclude &include);
    ~TDocument() override;

    // An XHTML node of the template document.
    xmlNode *CreateNode(int nodeType, const QString &name) override;
    void Init() override;
    void Done() override;

    // The template document, created on first use.
    TXMLDOMDocument &Document();
    // Loads the file the session names as template (a file, a resource name or a URL).
    void Load();
    // Loads the template from XML text.
    void SetText(const QString &text);
    // The document's XML, or its text value with TextAsStringValue.
    QString Text();
    // Runs one transformation: true when it produced a result, false when the template ended the run.
    // A run without any rule raises EZelEmpty; errors of the walk and the output are raised as
    // "Fehler bei der Ausführung" in the outermost run and unchanged in a nested one.
    bool Execute();

    TTextEncoding Encoding() const { return FEncoding; }
    TResultOutput &Output() const { return *FOutput; }
    // An output that takes each result besides Output() and decides how errors show (the output that
    // writes, shows and prints results); nullptr detaches it. It must outlive its runs.
    void SetOutput(IOutput *output) { FAttached = output; }
    TContext &Context() const { return *FContext; }

    bool TextAsStringValue = false;

private:
    // Before a template is loaded: the last result, its text not written yet, stays with the output,
    // and the template goes into a new document.
    void HandOverResult();
    void FindPrefix();
    bool Run();
    void TakeTitle(xmlNode *root);
    void StripDeclarations(xmlNode *root);
    void ReportMissingLinks();

    TSession &FZelSession;
    TTextEncoding FEncoding = teUnknown;
    TSource &FSource;
    TInclude &FInclude;
    std::unique_ptr<TResultOutput> FOutput;
    IOutput *FAttached = nullptr;
    std::unique_ptr<TContext> FContext;
    TTimeLogging FTimeLogging{1000};
};

// Reports each reference to a medium that was never provided to the error log, with the places of the
// references of its chain as details.
class TMissLinkVisitor : public TLinkVisitor
{
public:
    explicit TMissLinkVisitor(TSession &session) : FSession(session) {}
    using TLinkVisitor::Visit;
    void Visit(TLinkMedium &medium) override;

private:
    TSession &FSession;
    QStringList FList;
};
