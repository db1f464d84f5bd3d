/*
 * Builds a schema from a tree of TElement values in memory through the schema factory. Build hands
 * the factory a callback that reads the tree; Read goes down it parents first, and the visitor
 * fills each new item from the attributes of the element Read has just set. References between
 * items become placeholders in a help schema that the visitor owns.
 */
#include "SchemaElements.h"

class TElementVisitor : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    const TElement *Element = nullptr;

    TElementVisitor()
    {
        // The help items are set up before any visit, since Ref adds its placeholders to the same
        // FHelp.
        FHelp.Add(SchemaClass::Schema, QStringLiteral("Help-Schema"));
        FHelp.Add(SchemaClass::Table, QStringLiteral("Help-Table"));
        FHelp.Add(SchemaClass::View, QStringLiteral("Help-View"));
    }

    void Visit(TSchemaTable &table) override
    {
        table.TableClass = TSchemaTableClassStrings::Decode(Attr("Class"), QStringLiteral("Class"));
    }
    void Visit(TSchemaField &field) override
    {
        field.FieldType = TSchemaFieldTypeStrings::Decode(Attr("Type"), QStringLiteral("Type"));
        field.FieldSize = Attr("Size").toInt();
        field.NotNull = Attr("NotNull") == QStringLiteral("T");
        field.SetFieldClass(Ref<TSchemaFieldClass>("Class"));
        field.SetLookup(Ref<TSchemaLookup>("Lookup"));
    }
    void Visit(TSchemaForeign &foreign) override
    {
        foreign.Field = Ref<TSchemaField>("Field");
        foreign.Target = Ref<TSchemaField>("Target");
        // Without the attribute the item keeps its preset action.
        if (Has("Delete"))
            foreign.Delete = TSchemaForeignActionStrings::Decode(Attr("Delete"), QStringLiteral("Delete"));
    }
    void Visit(TSchemaIndex &index) override
    {
        index.Options = TSchemaIndexOptionStrings::DecodeSet(Attr("Options"), QStringLiteral("Options"));
    }
    void Visit(TSchemaValue &value) override { value.Value = Attr("Value"); }
    void Visit(TSchemaView &view) override { view.SetUnique(Ref<TSchemaTable>("Unique")); }
    void Visit(TSchemaColumn &column) override
    {
        column.SetField(Ref<TSchemaField>("Field"));
        column.SelectAll = Attr("SelAll") == QStringLiteral("T");
    }
    void Visit(TSchemaWhere &where) override
    {
        where.Field = Ref<TSchemaField>("Field");
        where.Parameter = Ref<TSchemaParameter>("Parameter");
        where.Compare = TSchemaCompareStrings::Decode(Attr("Compare"), QStringLiteral("Compare"));
    }
    void Visit(TSchemaEnum &value) override
    {
        if (Has("Index"))
            value.Index = Attr("Index").toInt();
    }
    void Visit(TSchemaPropItem &property) override
    {
        // The value goes to the object that owns the property item, under the item's name.
        property.SchemaObject()->SetProperty(property.Name(), Attr("Value"));
    }

private:
    bool Has(const char *name) const { return Element->Attrs.contains(QString::fromLatin1(name)); }
    QString Attr(const char *name) const { return Element->Attrs.value(QString::fromLatin1(name)); }
    template <class T>
    T *Ref(const char *name)
    {
        // An absent attribute means no reference, so no placeholder is made for it.
        if (!Has(name))
            return nullptr;
        // Asking Add for T::ClassType() is what makes the cast to T valid.
        return static_cast<T *>(FHelp.Add(T::ClassType(), FHelp.AutoName(Attr(name))));
    }
    TSchemaCreate FHelp;
};

TElementBuild::TElementBuild()
{
    auto visitor = std::make_unique<TElementVisitor>();
    // Taken before the move: the factory owns the visitor afterwards, and Read still has to reach
    // it.
    FVisitor = visitor.get();
    FFactory = std::make_unique<TSchemaFactory>(std::move(visitor));
}

TElementBuild::~TElementBuild() = default;

void TElementBuild::Read(const TElement &element, const QString &parentTag)
{
    // Set before AddSchemaItem, because the visit reads the attributes through this pointer. When
    // AddSchemaItem answers false, the element's children are left out too.
    FVisitor->Element = &element;
    if (!FFactory->AddSchemaItem(element.Tag, element.Name, parentTag))
        return;
    for (const TElement &child : element.Children)
        Read(child, element.Tag);
}

std::unique_ptr<TSchema> TElementBuild::Build(const TElement &root)
{
    return FFactory->BuildSchema([&] { Read(root, QString()); });
}

QStringList TElementBuild::Errors() const
{
    return FFactory->Errors() ? *FFactory->Errors() : QStringList();
}
