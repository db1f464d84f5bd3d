#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "foundation/base/StreamToText.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Namespaces.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

// The texts of a run that WriteSysInfo puts on an element. Folders are expanded paths.
struct TSysInfo
{
    QString TargetName; // the target name's value
    QString Version;
    QString Template;
    QString Target; // the stored target file name
    QString SourceFolder;
    QString TargetFolder;
    QString TemplateFolder;
    QString IncludeFolder;
    QString MediaFolder;
    QString PluginFolder;
    QString ProviderFolder;
    QString ReportFolder;
    TZelVers ZelVers = vers30;
    QString ProcVersion;
    QDateTime TimeStamp; // invalid: the current time
    bool SourceAsUtc = false;
    QString Title;
    QString Author;
    QString Topic;
    QString Comment;
    QString Keywords;
    QVariant Return;
};

// What the processor base needs of the session of its run.
class IBaseSession
{
public:
    virtual bool PreserveWS() const = 0;
    // The folders relative file names are expanded against.
    virtual QString TemplateFolder() const = 0;
    virtual QString ReportFolder() const = 0;
    // Whether the session lets this (expanded) file be written; told before it is.
    virtual bool CanSaveFile(const QString &fileName) = 0;
    virtual void BeforeSaveFile(const QString &fileName) = 0;
    // Whether the debug switch of that number is set.
    virtual bool HasDebug(int debugSwitch) const = 0;
    // The number of a nested run; 0 for the outermost one.
    virtual int Index() const = 0;
    virtual TSysInfo SysInfo() const = 0;

protected:
    ~IBaseSession() = default;
};

// Base of the objects of the processor that own a document (data store, include store, template
// document, run logs): creates documents with the processor's parser settings, loads them from files,
// URLs, the processor's resources or text with uniform errors (EDomError with the caller's kind word),
// writes the system information of a run and saves its document as log or debug file.
//
// Resources: "res://NAME" is the processor's own resource NAME (":/Velmora/NAME"); "res://MODULE/NAME"
// is loaded as URL (ReadUrl). URLs are read synchronously with the URL time-out.
class TZelBase : public TNoRefCountIntObject
{
public:
    static constexpr const char *ZelNamespace = "urn:xslt-zel";
    static constexpr const char *XhtmlNamespace = "http://www.w3.org/1999/xhtml";
    static constexpr const char *ModuleName = "Velmora";

    // session must outlive the object; namespaceUri is where attributes are looked up.
    TZelBase(IBaseSession &session, const QString &namespaceUri);
    ~TZelBase() override;

    IBaseSession &Session() const { return FSession; }
    const TNamespaces &Namespaces() const { return FNamespaces; }
    TXMLDOMDocument *Doc() const { return FDoc.get(); }
    void SetUrlTimeout(int milliseconds) { FUrlTimeout = milliseconds; }

    // A new node of the kind (libxml2 element or attribute type) in the namespace of the document kind;
    // attribute nodes are linked nowhere yet.
    virtual xmlNode *CreateNode(int nodeType, const QString &name) = 0;
    // Drops derived data.
    virtual void Reset() {}
    // Brings derived content up to date; called before every save.
    virtual void Refresh() {}
    virtual void WriteSysInfo(xmlNode *element);
    // Registers the namespaces "zel" and "h".
    virtual void Init();
    // Releases the document and clears the namespaces.
    virtual void Done();

    // A new empty document with the processor's parser settings and this object's namespaces.
    std::unique_ptr<TXMLDOMDocument> CreateDom() const;
    // Sets the document's XML declaration to version 1.0 and appends the instruction
    // <?zel-app progid="programId"?>.
    static void AddHeaderInstructions(TXMLDOMDocument &document, const QString &programId);
    // Sets the attribute (in the object's namespace) to value, or to dflt when value is empty; nothing
    // when both are empty or there is no element.
    void SetAttribute(xmlNode *element, const QString &name, const QString &dflt, const QString &value);
    // The text of the attribute in the object's namespace, or dflt when the node has none.
    QString GetAttribute(const xmlNode *node, const QString &name, const QString &dflt) const;

    // Loads a resource name, a URL or a file (expanded against the template folder). fullName is the
    // expanded file name (empty for resources and URLs), encoding what its byte-order mark shows.
    void LoadFromFile(const QString &kind, TXMLDOMDocument &document, QString &fullName,
                      TTextEncoding &encoding, const QString &fileName);
    void LoadFromFile(const QString &kind, TXMLDOMDocument &document, const QString &fileName);
    // Loads XML text given as bytes; encoding from its byte-order mark.
    void LoadFromText(const QString &kind, TXMLDOMDocument &document, TTextEncoding &encoding,
                      const QByteArray &text);
    void LoadFromText(const QString &kind, TXMLDOMDocument &document, const QByteArray &text);
    void LoadDocFile(const QString &kind, TXMLDOMDocument &document, QString &fullName,
                     const QString &fileName);
    void LoadDocUrl(const QString &kind, TXMLDOMDocument &document, const QString &url);
    // The whole file as text, decoded by its byte-order mark, or as withoutMark when it has none; a file
    // that cannot be read raises EReadError.
    QString LoadTextFile(const QString &fileName, QString &fullName,
                         TTextEncoding withoutMark = teAnsi) const;
    // The encoding of the file's byte-order mark (teAnsi without one); teUnknown for an empty name.
    TTextEncoding FileEncoding(const QString &fileName) const;
    static TTextEncoding DocEncoding(const TXMLDOMDocument &document);
    // The file name expanded against the template folder.
    QString ExpandName(const QString &fileName) const;

    // Saves the document into the report folder when there is one and the session allows it.
    void SaveToLogFile(const QString &fileName);
    // Saves "Debug NAME.xml", or "Debug NAME [INDEX].xml" in a nested run, when the session has the
    // debug switch set.
    void SaveToDebugFile(int debugSwitch, const QString &debugName);

protected:
    TNamespaces &MutableNamespaces() { return FNamespaces; }

    std::unique_ptr<TXMLDOMDocument> FDoc;
    QString FNamespace;

private:
    IBaseSession &FSession;
    TNamespaces FNamespaces;
    int FUrlTimeout = DefaultUrlTimeout;
};

// "res://..." in any case.
bool IsResUrl(const QString &name);
// "res://NAME" without a further "/" or "\".
bool IsResName(const QString &name);
// The text after "res://".
QString ResNameOf(const QString &name);
