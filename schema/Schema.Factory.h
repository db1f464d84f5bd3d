#pragma once

#include "schema/Schema.EnumStrings.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Building a schema from a stream of elements (a reader such as the schema XML reader calls
// AddSchemaItem for every element in document order), resolving the references the reader could only
// record as names, and completing what the description leaves implicit. Main thread only; one factory at
// a time (it is the report hook of the model's text tables while it exists).

// Creates an item of one class with the given name and answers it.
using TSchemaAdder = std::function<TSchemaItem *(const QString &name)>;

// The builder base: one adder per item class and the item each adder created last.
class TSchemaCreation
{
public:
    TSchemaCreation();
    virtual ~TSchemaCreation();
    TSchemaCreation(const TSchemaCreation &) = delete;
    TSchemaCreation &operator=(const TSchemaCreation &) = delete;

    // The schema being built or worked on; not owned unless the schema adder made it.
    TSchema *Schema() const { return FSchema; }
    void SetSchema(TSchema *schema) { FSchema = schema; }

    virtual void RegisterClass(const TSchemaClass &itemClass, TSchemaAdder adder) = 0;
    // The schema object to which a property item read now belongs; nullptr here.
    virtual TSchemaObject *CurrentItem() const { return nullptr; }

    // The item the adder of itemClass created last; nullptr before.
    TSchemaItem *Current(const TSchemaClass &itemClass) const { return FCurrent.value(&itemClass, nullptr); }
    template <class T>
    T *Current() const
    {
        return static_cast<T *>(Current(T::ClassType()));
    }

    // text + "%" + a counter in hexadecimal ("Customer%0" first); names of placeholders.
    QString AutoName(const QString &text);
    // text up to the first "%".
    static QString PlainName(const QString &text);

    // Sets AppVersion and adds the header record to the first table of class tcHeader: 0 for its first
    // field, and where the table has such fields "Signature", "SchemaVersion", "AppVersion" and
    // "InstallDate".
    void AutoHeader(const QString &version);

protected:
    // The adders of the 22 item classes, in the model's order; called by the derived constructors.
    void RegisterAdders();
    // The schema made by the schema adder, which the builder owns until it hands it out.
    std::unique_ptr<TSchema> FNewSchema;
    // Items that belong to no list (the property items read).
    std::vector<std::unique_ptr<TSchemaPropItem>> FGarbage;
    int FAutoName = 0;

private:
    template <class T>
    void Register(std::function<T *(const QString &name)> create);

    TSchema *FSchema = nullptr;
    QHash<const TSchemaClass *, TSchemaItem *> FCurrent;
};

// A builder on an existing schema: expands select-all columns and builds the table and lookup views; the
// schema XML reader creates its placeholders through it.
class TSchemaCreate : public TSchemaCreation
{
public:
    TSchemaCreate();
    ~TSchemaCreate() override;

    void RegisterClass(const TSchemaClass &itemClass, TSchemaAdder adder) override;
    // Creates an item through the adder of itemClass.
    TSchemaItem *Add(const TSchemaClass &itemClass, const QString &name);

    // Every select-all column of a native view is followed by a column for each field of its table.
    void ExpandViews();
    // One view per table (TableViews) and per lookup table (LutViews) that has none.
    void BuildTableViews();

private:
    QHash<const TSchemaClass *, TSchemaAdder> FAdders;
};

class TSchemaFactory : public TSchemaCreation
{
public:
    struct TClassRegisterItem
    {
        const TSchemaClass *ItemClass = nullptr;
        TSchemaAdder Adder;
        TUnique Unique = uniNo;
        bool IsList = false;
    };
    struct TStackItem
    {
        const TSchemaClass *ItemClass = nullptr;
        TSchemaItem *Item = nullptr;
    };
    // Runs the reader, which calls AddSchemaItem for every element.
    using TReadSchema = std::function<void()>;

    // visitor reads the attributes of every created item (the reader's visitor).
    explicit TSchemaFactory(std::unique_ptr<TSchemaVisitor> visitor);
    ~TSchemaFactory() override;

    void RegisterClass(const TSchemaClass &itemClass, TSchemaAdder adder) override;
    TSchemaObject *CurrentItem() const override;

    // Places one element: className is its tag (a class's Name or Plural), itemName its Name, parentName
    // the tag of its parent. True when a list was entered or an item created; false when the element was
    // refused (the error is in Errors), and its children are then to be skipped.
    virtual bool AddSchemaItem(const QString &className, const QString &itemName, const QString &parentName);

    // Runs the reader, resolves the names, completes the schema and builds the lookup tables. Collected
    // errors raise nothing: see Errors. Answers the schema (nullptr when the reader made none).
    std::unique_ptr<TSchema> BuildSchema(const TReadSchema &readSchema);

    // nullptr until the first error; the first line is the title "Fehler bei der Schema-Erzeugung".
    const QStringList *Errors() const { return FErrors ? &*FErrors : nullptr; }
    // The error lines joined by CR LF; empty without errors.
    QString ErrorText() const;
    void AddError(const QString &text);

    TSchemaVisitor &Visitor() const { return *FVisitor; }

private:
    bool CreateItem(const TClassRegisterItem &entry, QString name);
    QString ContextPath() const;
    void ReportEnum(const QString &text, const QString &tag);

    std::unique_ptr<TSchemaVisitor> FVisitor;
    QHash<QString, TClassRegisterItem> FClassRegister;
    TStackItem FCurrent{&SchemaClass::Schema, nullptr};
    std::vector<TStackItem> FPath;
    std::vector<TStackItem> FStore;
    std::optional<QStringList> FErrors;
    TSchemaItem *FLastItem = nullptr;
    TSchemaEnumReportScope FReportScope;
};

// Replaces the placeholders that a reader left in references by the items they name, and removes what
// cannot stand without its reference (see the source for the rules per item).
class TSchemaNameResolver : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    TSchemaNameResolver(TSchema *schema, TSchemaFactory *factory);

    void Visit(TSchemaField &field) override;
    void Visit(TSchemaForeign &foreign) override;
    void Visit(TSchemaIndex &index) override;
    void Visit(TSchemaIndexField &indexField) override;
    void Visit(TSchemaRecord &record) override;
    void Visit(TSchemaExample &example) override;
    void Visit(TSchemaValue &value) override;
    void Visit(TSchemaView &view) override;
    void Visit(TSchemaColumn &column) override;
    void Visit(TSchemaJoin &join) override;
    void Visit(TSchemaWhere &where) override;
    void Visit(TSchemaHaving &having) override;
    void Visit(TSchemaGroup &group) override;
    void Visit(TSchemaOrder &order) override;
    void Visit(TSchemaLookup &lookup) override;

private:
    // The target of a reference, or nullptr after a report. required: an absent reference is reported.
    TSchemaField *GlobalField(const TSchemaItem &item, const QString &property, const TSchemaItem *reference,
                              bool required);
    TSchemaField *LocalField(const TSchemaItem &item, const TSchemaTable *table, const QString &property,
                             const QString &name);
    bool ResolveCondition(TSchemaCondition &condition);
    void Report(const TSchemaItem &item, const QString &property, const QString &text);
    void ReportMissing(const TSchemaItem &item, const QString &property, const TSchemaClass &referenced,
                       const QString &name, const QString &place);

    TSchema *FSchema;
    TSchemaFactory *FFactory;
};

// The place where items of a class are searched globally: "Schema.Table[*].Fields", "Schema.Classes".
QString SchemaClassPath(const TSchemaClass &itemClass);
// A name keeps the naming convention: 2 to 32 ASCII letters, digits or "_", beginning with a letter (or,
// with digitFirst, also with a digit or "_").
bool KeepsNamingConvention(const QString &name, bool digitFirst = false);

// Builds one lookup table per lookup with its records and the foreign keys of the fields that use it.
class TSchemaLutFactory
{
public:
    explicit TSchemaLutFactory(TSchema *schema) : FSchema(schema) {}
    void BuildLUTs();

private:
    TSchema *FSchema;
};
