#pragma once

#include "templateproc/core/store/Zep.Import.h"

#include <utility>
#include <vector>

// Importers of whole documents: XML and XHTML files or texts, documents handed over as values, JSON texts
// turned into XML, and INI files.

// A document whose root element becomes the source. A document made here is used itself (deep and
// unselected) or serves selections; one handed over is always copied.
class TDoc : public TImport
{
public:
    explicit TDoc(TStore &store) : TImport(store) {}
    TDoc(TStore &store, TDocumentRef document)
        : TImport(store), FClient(std::move(document)), FDocument(FClient.get())
    {}
    // The document to import.
    virtual TXMLDOMDocument *GetDocument(const QString &) { return FDocument; }
    xmlNode *Build(const QString &name) override;
    xmlNode *SelectionRoot(xmlNode *node) override;
    xmlNode *AsElement(const QString &name) override;
    // A copy of the whole document's root element in the store, not linked into it.
    xmlNode *AsNode(const QString &name) override;

protected:
    void NewDocument();
    bool Owned() const { return FOwned != nullptr; }

    TDocumentRef FClient;
    std::unique_ptr<TXMLDOMDocument> FOwned;
    TXMLDOMDocument *FDocument = nullptr;
};

// An XML file (in the source folder) or text, or a document handed over.
class TXML : public TDoc
{
public:
    using TDoc::TDoc;
    QString ClassName() const override { return QStringLiteral("XML"); }
    void LoadData() override;
    void LoadText(const QString &text) override;
    // The base entry, the document's URL when it was not read from a file, and one "instr" element per
    // processing instruction before the root.
    xmlNode *WriteTocEntry(xmlNode *node) override;
};

class THTML : public TXML
{
public:
    using TXML::TXML;
    QString ClassName() const override { return QStringLiteral("HTML"); }
    xmlNode *SelectionHolder(xmlNode *node, const QString &name) override;
};

// A document made from text read at creation.
class TTextDoc : public TDoc
{
public:
    using TDoc::TDoc;
    void LoadData() override;
    void LoadText(const QString &text) override { FText = text; }

protected:
    QString FText;
};

// RTF text or file as the XML of the rich-text converter (TRtfToXml).
class TRichtext : public TTextDoc
{
public:
    using TTextDoc::TTextDoc;
    QString ClassName() const override { return QStringLiteral("Richtext"); }
    QString GetRootName() const override { return QStringLiteral("text"); }
    TXMLDOMDocument *GetDocument(const QString &name) override;
};

// JSON as XML in the order of the text: an object is an element named after its key ("object" without
// one), a value an element named after its key ("item" without one) holding the value's text (numbers as
// written, "True"/"False", nothing for null); the members of an array take the array's name.
class TJSON : public TTextDoc
{
public:
    using TTextDoc::TTextDoc;
    QString ClassName() const override { return QStringLiteral("JSON"); }
    QString GetRootName() const override { return QStringLiteral("json"); }
    // JSON files are UTF-8 unless a byte-order mark says otherwise.
    void LoadData() override;
    TXMLDOMDocument *GetDocument(const QString &name) override;
};

// An INI file or text: one "section" element per section in file order, with one "key" element per entry
// when deep or selected.
class TINI : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("INI"); }
    QString GetRootName() const override { return QStringLiteral("set"); }
    void LoadData() override;
    void LoadText(const QString &text) override;
    xmlNode *Build(const QString &name) override;

private:
    struct TSection
    {
        QString Name;
        std::vector<std::pair<QString, QString>> Entries;
    };
    std::vector<TSection> FSections;
};
