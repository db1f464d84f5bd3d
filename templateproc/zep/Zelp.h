#pragma once

#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/zep/Zep.OptionTable.h"
#include "templateproc/zep/Zep.ZepInterface.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWebEngineView;
class TDocument;
class TInclude;
class TLogStore;
class TOutput;

// The template processor as one object: it owns the session, the template document with its output, the
// data store and the include store, and offers what a caller needs: options, loading a template, sources
// and includes, the run, and handing the result on (save, print, shell, the caller's browser). A caller
// normally calls Clear, sets options, loads a template, adds sources and runs Execute; after the run the
// result can be saved, printed or sent to the shell. Not thread-safe: one thread (the main thread, which
// renders) uses it.
//
// Failures: most operations enter an exception in the error log, let the output report the errors and
// pass it on; Print, Evaluate and ExpressionTest keep it in the log only.
class TZep : public IZep, public IZepInst
{
public:
    static constexpr const char *ProcVersion = "2.52.65";

    TZep();
    ~TZep() override;
    TZep(const TZep &) = delete;
    TZep &operator=(const TZep &) = delete;
    static std::unique_ptr<IZep> CreateZep();

    // IZepInst
    TZep *GetInstance() override { return this; }

    // IZep
    void SetOption(TOption option, const QVariant &value) override;
    QVariant GetOption(TOption option) override;
    IErrorLog &GetErrorLog() override;
    TXMLDOMDocument &GetXmlDocument() override;
    TSession &GetSession() override { return *FSession; }
    TSource &GetSource() override { return *FSource; }
    void SetTarget(const QString &value) override;
    QString GetTarget() override;
    void SetBrowser(QWebEngineView *view) override;
    QWebEngineView *GetBrowser() override;
    void SetInput(const QString &value) override;
    QString GetInput() override;
    void SetOutput(const QString &value) override;
    QString GetOutput() override;
    void LoadTemplate(const QString &fileName) override;
    void AddSource(const QVariant &value, const QString &name) override;
    void Include(const QString &value) override;
    bool Execute() override;

    // A run with the template that the file's processing instructions or its registered program id
    // name.
    void Transform(const QString &fileName);
    // Prepares the next run: the parts are emptied, the session cleared (language version "3.0") and the
    // browsers of the logs blanked.
    void Clear();
    void AddSourceFile(const QString &fileName, TSrcFileType type);
    // The value as XML node of the store, as XML text.
    QString EncodeSource(const QVariant &value, const QString &name);
    // Hex text of a text of one byte per character (upper-case digits, a line break after 64 bytes).
    QString EncodeMedium(const QString &text);
    void LoadPlugin(const QString &name, const QString &config);
    void Print(bool preview, bool noPrompt);
    void SaveAs(const QString &fileName);
    void SendToShell();
    // The expression's text against the store; empty when it fails (the error is in the log).
    QString Evaluate(const QString &expression);
    // Evaluate from a fresh error log in language 3.0, the result shown in the caller's browser.
    void ExpressionTest(const QString &expression);
    QVariant GetVariable(const QString &name);
    void SetVariable(const QString &name, const QVariant &value);

    // The document's text (the template, or the result after a run) trimmed; writing loads a template.
    QString Text();
    void SetText(const QString &text);
    // "1.0", "2.0" or "3.0".
    QString Version();
    void SetVersion(const QString &value);
    QString Template();
    QString PrintTemplate();
    void SetPrintTemplate(const QString &value);
    // The error log as XML text.
    QString Errors();
    TXMLDOMDocument *Report();
    TOutput &Output() { return *FOutput; }

private:
    void Init();
    void Done();
    // Runs action; an exception goes into the error log, the output reports the errors, and the
    // exception passes on when passOn (else false is answered).
    bool Guarded(const char *traceName, const std::function<void()> &action, bool passOn = true);
    void Trace(const char *name);
    void MergeFrom(TZep &other);
    static void BlankLogBrowser(const TLogStore &store);
    // The parts that the options read and write.
    TOptionParts OptionParts();

    // Declared in the order of their dependencies: the output and document use the stores and the session.
    std::unique_ptr<TSession> FSession;
    std::unique_ptr<TSource> FSource;
    std::unique_ptr<TInclude> FInclude;
    std::unique_ptr<TDocument> FDocument;
    std::unique_ptr<TOutput> FOutput;
};
