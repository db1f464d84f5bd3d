#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

class TStore;

// Where a source came from: a rule's source record, the template itself, the client, a plug-in.
MORV_ENUM(TOrigin, origIntern, origDirect, origExtern, origPlugin);

// A document handed over as value (by the client or a rule); it stays its owner's.
using TDocumentRef = std::shared_ptr<TXMLDOMDocument>;
Q_DECLARE_METATYPE(TDocumentRef)
Q_DECLARE_OPAQUE_POINTER(IAddSource *)
Q_DECLARE_METATYPE(IAddSource *)

// Base of the importers that turn one source into XML of the data store: the element that represents the
// source, its name, an XPath selection on it, deep or shallow copying and the entry in the store's
// catalogue. An importer reads its data when it is made (FromFile, FromText), is executed or asked for its
// element once and then freed. Elements it builds belong to the store document; an element not linked
// into it belongs to the caller.
class TImport
{
public:
    explicit TImport(TStore &store) : FStore(store) {}
    virtual ~TImport() = default;
    TImport(const TImport &) = delete;
    TImport &operator=(const TImport &) = delete;

    // Names the importer after the file and reads it.
    void CreateFromFile(const QString &value);
    void CreateFromText(const QString &value);

    // The class name as the catalogue shows it, without the leading "T" ("XML").
    virtual QString ClassName() const = 0;
    virtual void LoadData();
    virtual void LoadText(const QString &text);
    virtual QString GetRootName() const { return QStringLiteral("data"); }
    virtual xmlNode *CreateElement(const QString &name);
    // The element that represents the source; nullptr when there is nothing to import.
    virtual xmlNode *Build(const QString &name);
    // The node a selection is evaluated on.
    virtual xmlNode *SelectionRoot(xmlNode *node) { return node; }
    // The element that receives the selected nodes.
    virtual xmlNode *SelectionHolder(xmlNode *node, const QString &name);
    virtual void AddSelected(xmlNode *node, xmlNode *holder, bool deep, bool moving);
    virtual xmlNode *WriteTocEntry(xmlNode *node);
    // The element for the source, with its name attribute and the selection applied.
    virtual xmlNode *AsElement(const QString &name);
    virtual xmlNode *AsNode(const QString &name) { return AsElement(name); }
    // Imports the source below the record's target (the store's root when none) and enters it in the
    // catalogue.
    virtual void Execute(TOrigin origin, const TAddSource &source);

    QString DefaultName() const { return FStdName.isEmpty() ? GetRootName() : FStdName; }
    QString ResolveName(const QString &name) const;
    QString ResolveNameFor(const QString &name, const QString &alt) const;
    void SetStdName(const QString &name) { FStdName = name; }
    void SetDeep(bool deep) { FDeep = deep; }
    void SetSelect(const QString &select) { FSelect = select; }
    const QString &FileName() const { return FFileName; }
    const QString &FilePath() const { return FFilePath; }
    const QString &ShortName() const { return FShortName; }
    TStore &Store() const { return FStore; }

    // Texts of text nodes joined and trimmed as one last text node of target; comments, CDATA sections,
    // entity references and processing instructions cloned without descendants.
    static void MergeText(const xmlNode *source, xmlNode *target);

protected:
    xmlNode *ApplySelect(xmlNode *element, const QString &name);
    // A copy of source in the store by the store's namespace rule, deep unless shallow or selected.
    xmlNode *CopyAs(const xmlNode *source, const QString &name);
    // The source's file name expanded in the session's source folder.
    QString ExpandSource(const QString &fileName) const;
    // Frees an element that was built but is not part of any tree.
    static void FreeUnlinked(xmlNode *element);

    QString FStdName;
    TStore &FStore;
    TOrigin FOrigin = origIntern;
    QString FFileName;
    QString FFilePath;
    QString FShortName;
    QString FSelect;
    bool FDeep = true;
};

// A source of a type no importer knows; fails when it is built.
class TElse : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("Else"); }
    xmlNode *Build(const QString &name) override;
};

// Makes an importer and reads its source with the given reader.
template <class T, class... Args>
std::unique_ptr<TImport> MakeImport(TStore &store, void (TImport::*read)(const QString &),
                                    const QString &value, Args &&...args)
{
    auto import = std::make_unique<T>(store, std::forward<Args>(args)...);
    (import.get()->*read)(value);
    return import;
}

// What the store asks of its importers: the importer of a value, of a source text and of a file type
// (nullptr when there is none), and of a document text that a plug-in made of a source. The store is
// given one when it is made; the built-in importers are those of Zep.Importers.
class IImporters
{
public:
    virtual std::unique_ptr<TImport> ForValue(TStore &store, const QVariant &value) const = 0;
    virtual std::unique_ptr<TImport> ForText(TStore &store, const QString &value) const = 0;
    virtual std::unique_ptr<TImport> ForFile(TStore &store, const QString &fileName,
                                             TSrcFileType type) const = 0;
    virtual std::unique_ptr<TImport> ForXmlText(TStore &store, const QString &xml) const = 0;

protected:
    ~IImporters() = default;
};
