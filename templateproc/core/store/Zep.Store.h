#pragma once

#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Import.h"
#include "templateproc/core/store/Zep.Variables.h"
#include "templateproc/core/xml/Zep.Base.h"

#include <QString>
#include <QVariant>

#include <memory>

class TPlugins;

// The XML document a template reads: below the root element "source" a system element describes the run
// and lists every import in its catalogue ("toc"), and the imported sources follow in the order of their
// import. The store owns the template variables, the plug-in libraries loaded for a run and the database
// connection that SQL sources use. One store per processor; Init and Done frame a run. Used by the thread
// of the run only.
class TStore : public TZelBase
{
public:
    // importers: those that read the sources; they must outlive the store.
    TStore(TSession &session, const IImporters &importers);
    ~TStore() override;

    xmlNode *CreateNode(int nodeType, const QString &name) override;
    void Refresh() override { AutoUpdSysInfo(); }
    void Init() override;
    void Done() override;

    // The store document, built on first use.
    TXMLDOMDocument &Document();
    TSession &ZelSession() const { return FZelSession; }
    TVariables &Variables() { return FVariables; }
    // The plug-ins loaded for this run; nullptr before the first LoadPlugin of a run.
    TPlugins *Plugins() const { return FPlugins.get(); }
    // The namespaces kept by name when nodes are copied into the store: only "zel".
    const TNamespaces &ZelSpace() const { return FZelSpace; }

    // The system element: found below the root or appended to it.
    xmlNode *SysNode();
    void SetSysInfo();
    void UpdateSysInfo();
    void AutoUpdSysInfo();
    // A new entry at the end of the catalogue.
    xmlNode *NewTocItem();

    // A source of the client; a text is first offered to the plug-ins.
    void AddValue(const QVariant &value, const QString &name);
    // A source record of a rule; a text is first offered to the plug-ins.
    void AddIntValue(const TAddSource &source);
    // A source file of a type; stNull takes the type from the extension, text for an unknown one. While
    // plug-ins are loaded the file must be taken by one of them: EZelDecline when none takes it.
    void AddFile(const QString &fileName, TSrcFileType type);
    // Loads the plug-in library registered for name, else name in the session's plug-in folder, and
    // hands it config.
    void LoadPlugin(const QString &name, const QString &config);
    // True when a plug-in opens the record's text (and will answer reads of it) or imports it as XML,
    // which is added with the origin "Plugin"; false without plug-ins.
    bool OfferToPlugins(const TAddSource &source);
    bool OfferTextToPlugins(const QString &text, const QString &name);
    // Sets the source folders from the record and imports its value; nothing for an empty value.
    void ImportSource(TOrigin origin, const TAddSource &source);
    // The node or element a value makes, not linked into the store; nullptr for an empty value.
    xmlNode *EncodeNode(const QVariant &value, const QString &name);
    xmlNode *EncodeElement(const QVariant &value, const QString &name);
    // Takes the client's document (root "source") as the store while nothing has been imported yet; false
    // when it cannot.
    bool Replace(const QVariant &source);
    // Declares a prefix for selections in the store; a prefix bound to another namespace raises
    // EImportError.
    void AddNamespace(const QString &name, const QString &value);

    // The importer of a value, of a source text and of a file type by the store's importers; nullptr when
    // there is none.
    std::unique_ptr<TImport> CreateValueImport(const QVariant &value);
    std::unique_ptr<TImport> CreateTextImport(const QString &value);
    std::unique_ptr<TImport> CreateFileImport(const QString &fileName, TSrcFileType type);

    // The name of the database connection SQL sources use; empty while there is none.
    const QString &Connection() const { return FConnection; }
    // Makes the connection current; owned: the store closes it when it frees the database.
    void SetConnection(const QString &connectionName, bool owned);
    // Closes the connection the store opened itself and forgets both.
    void FreeDatabase();

protected:
    // The document was replaced or dropped; what was derived from it must go.
    virtual void DocumentChanged() {}

private:
    TSession &FZelSession;
    const IImporters &FImporters;
    xmlNode *FSysNode = nullptr;
    TVariables FVariables;
    std::unique_ptr<TPlugins> FPlugins;
    TNamespaces FZelSpace;
    QString FConnection;
    QString FMyConnection;
};

// Raises EImportError for a source of a kind this build cannot read.
[[noreturn]] void UnsupportedSource(const QString &text);
