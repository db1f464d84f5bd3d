#pragma once

#include "templateproc/core/store/Zep.Import.h"

#include <QVariant>

#include <vector>

// Importers of values that are no documents: DOM nodes handed over by the client or rules, source
// elements written in the template, scalar values, text and binary files, media of the session, node
// lists, arrays and source records of rules.

// A DOM element, copied into the store by the store's namespace rule.
class TElement : public TImport
{
public:
    TElement(TStore &store, xmlNode *element) : TImport(store), FElement(element) {}
    QString ClassName() const override { return QStringLiteral("Element"); }
    xmlNode *Build(const QString &name) override;
    xmlNode *SelectionRoot(xmlNode *) override { return FElement; }
    xmlNode *SelectionHolder(xmlNode *node, const QString &) override { return node; }

protected:
    xmlNode *FElement;
};

// A source element written inside the template: its children are the source (only when deep or selected).
class TTemplate : public TElement
{
public:
    using TElement::TElement;
    QString ClassName() const override { return QStringLiteral("Template"); }
    QString GetRootName() const override { return QStringLiteral("direct"); }
    xmlNode *Build(const QString &name) override;
};

// Any other node: an element named after the node holding its text.
class TNode : public TImport
{
public:
    TNode(TStore &store, xmlNode *node) : TImport(store), FNode(node) {}
    QString ClassName() const override { return QStringLiteral("Node"); }
    QString GetRootName() const override;
    xmlNode *Build(const QString &name) override;
    xmlNode *SelectionRoot(xmlNode *) override { return FNode; }
    xmlNode *SelectionHolder(xmlNode *node, const QString &) override { return node; }

private:
    xmlNode *FNode;
};

// A scalar value as the text of an element; numbers in the machine format, Booleans as "True"/"False",
// dates in ISO form.
class TVariant : public TImport
{
public:
    explicit TVariant(TStore &store, const QVariant &value = QVariant()) : TImport(store), FValue(value) {}
    QString ClassName() const override { return QStringLiteral("Variant"); }
    xmlNode *Build(const QString &name) override;

protected:
    QVariant FValue;
};

// Plain text, given or read from a file in the source folder.
class TText : public TVariant
{
public:
    explicit TText(TStore &store) : TVariant(store) {}
    QString ClassName() const override { return QStringLiteral("Text"); }
    QString GetRootName() const override { return QStringLiteral("text"); }
    void LoadData() override;
    void LoadText(const QString &text) override { FValue = text; }
};

// A file as hexadecimal text: two upper-case digits per byte, lines of 64 bytes.
class TBinary : public TText
{
public:
    using TText::TText;
    QString ClassName() const override { return QStringLiteral("Binary"); }
    QString GetRootName() const override { return QStringLiteral("binary"); }
    void LoadData() override;

protected:
    QByteArray ReadSourceFile();
};

// A file as Base64 text in lines of 76 characters.
class TBase64 : public TBinary
{
public:
    using TBinary::TBinary;
    QString ClassName() const override { return QStringLiteral("Base64"); }
    void LoadData() override;
};

// The text of a medium the session's provider holds, named by the file name. A name the provider does not
// hold, or holds only as a reference, raises EImportError "Medium "name" nicht gefunden".
class TMedia : public TVariant
{
public:
    explicit TMedia(TStore &store) : TVariant(store) {}
    QString ClassName() const override { return QStringLiteral("Media"); }
    QString GetRootName() const override { return QStringLiteral("medium"); }
    void LoadData() override;
};

// Nodes added to one new element; nodes of the store itself move.
class TNodeList : public TImport
{
public:
    TNodeList(TStore &store, std::vector<xmlNode *> nodes) : TImport(store), FNodeList(std::move(nodes)) {}
    QString ClassName() const override { return QStringLiteral("NodeList"); }
    QString GetRootName() const override { return QStringLiteral("set"); }
    xmlNode *Build(const QString &name) override;

protected:
    std::vector<xmlNode *> FNodeList;
};

// A node list handed over as value: its nodes are cloned and stay where they are; the element takes the
// namespace of the first element or attribute and the name of the nodes' parent.
class TNodes : public TNodeList
{
public:
    using TNodeList::TNodeList;
    QString ClassName() const override { return QStringLiteral("Nodes"); }
    xmlNode *CreateElement(const QString &name) override;
    xmlNode *Build(const QString &name) override;
    xmlNode *SelectionHolder(xmlNode *node, const QString &name) override;
};

// An array: one "record" element per dimension, a cell's own importer for each cell of the last one (only
// when deep or selected). A list whose items are lists is an array of two dimensions.
class TArray : public TImport
{
public:
    TArray(TStore &store, const QVariantList &value) : TImport(store), FValue(value) {}
    QString ClassName() const override { return QStringLiteral("Array"); }
    QString GetRootName() const override { return QStringLiteral("record"); }
    xmlNode *Build(const QString &name) override;

private:
    xmlNode *BuildDimension(const QVariantList &cells, const QString &name);

    QVariantList FValue;
};

// A source record handed over by a rule of a calling processor.
class TAdd : public TImport
{
public:
    TAdd(TStore &store, IAddSource *source) : TImport(store), FSource(source) {}
    QString ClassName() const override { return QStringLiteral("Add"); }
    void Execute(TOrigin origin, const TAddSource &source) override;

private:
    IAddSource *FSource;
};
