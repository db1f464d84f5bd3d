#pragma once

#include "foundation/base/ClassesX.SchemaFieldClass.h"
#include "foundation/physics/Physics.h"
#include "schema/Schema.Lists.h"
#include "schema/Schema.Object.h"

#include <QVariant>

#include <memory>

// Tables and what they hold: fields, foreign keys, indexes with their index fields, seed records and
// example rows with their values.

class TSchemaTable;
class TSchemaField;
class TSchemaForeign;
class TSchemaIndex;
class TSchemaIndexField;
class TSchemaRecord;
class TSchemaExample;
class TSchemaData;
class TSchemaValue;
class TSchemaFieldClass;
class TSchemaLookup;

// An object owned by the schema (table, view, field class, lookup, help object).
class TSchemaSchemaObject : public TSchemaObject
{
protected:
    TSchemaSchemaObject(const QString &name, TSchema *schema);
};

// An item of a table (foreign key, index, data row).
class TSchemaTableItem : public TSchemaItem
{
public:
    TSchemaTable *Table() const { return FTable; }

protected:
    TSchemaTableItem(const QString &name, TSchemaTable *table);

private:
    TSchemaTable *FTable;
};

// An object of a table (field).
class TSchemaTableObject : public TSchemaObject
{
public:
    TSchemaTable *Table() const { return FTable; }

protected:
    TSchemaTableObject(const QString &name, TSchemaTable *table);

private:
    TSchemaTable *FTable;
};

// Value range and unit of a numeric field.
class TSchemaNumber
{
public:
    QVariant MinValue;
    QVariant MaxValue;
    TPhysUnit PhysUnit = pu_Kein;
    TPrefix Prefix = pfNone;
    int Precision = 0;
    int Digits = 0;
};

class TSchemaField : public TSchemaTableObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Field; }
    static TSchemaField *Create(const QString &name, TSchemaTable *table);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

    TFieldType FieldType = ftUnknown;
    int FieldSize = 0;
    bool NotNull = false;
    QVariant DefaultValue;
    // Owned; nullptr when the field has no number description.
    std::unique_ptr<TSchemaNumber> Number;

    // The field's role; makes the class the delegate (none: drops it as delegate).
    TSchemaFieldClass *FieldClass() const { return FFieldClass; }
    void SetFieldClass(TSchemaFieldClass *fieldClass);
    // The lookup whose values the field holds; makes it the delegate.
    TSchemaLookup *Lookup() const { return FLookup; }
    void SetLookup(TSchemaLookup *lookup);
    // The foreign key starting at this field; makes the table of its target the delegate.
    TSchemaForeign *Foreign() const { return FForeign; }
    void SetForeign(TSchemaForeign *foreign);

    // "Table.Field".
    QString FullName() const;
    bool IsStdClass(TSchemaStdFieldClass stdClass) const;
    // The type with ftAutoInc reported as ftInteger.
    static TFieldType DataType(const TSchemaField *field);

private:
    using TSchemaTableObject::TSchemaTableObject;
    TSchemaFieldClass *FFieldClass = nullptr;
    TSchemaLookup *FLookup = nullptr;
    TSchemaForeign *FForeign = nullptr;
};

// Shorthands of IsStdClass; false for an absent field. IsForeign: the field's class is that of
// sfcMaster, sfcType or sfcLink (it names another table).
bool IsPrimary(const TSchemaField *field);
bool IsMaster(const TSchemaField *field);
bool IsOrder(const TSchemaField *field);
bool IsActive(const TSchemaField *field);
bool IsLabel(const TSchemaField *field);
bool IsForeign(const TSchemaField *field);

class TSchemaForeign : public TSchemaTableItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Foreign; }
    static TSchemaForeign *Create(const QString &name, TSchemaTable *table);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    // The referencing field of the own table and the referenced one (normally another table's key).
    TSchemaField *Field = nullptr;
    TSchemaField *Target = nullptr;
    TSchemaForeignAction Delete = faCascade;
    TSchemaForeignAction Update = faNoAction;
    // Created by the completion.
    bool Auto = false;

private:
    using TSchemaTableItem::TSchemaTableItem;
};

// An item of an index (index field).
class TSchemaIndexItem : public TSchemaItem
{
public:
    TSchemaIndex *Index() const { return FIndex; }

protected:
    TSchemaIndexItem(const QString &name, TSchemaIndex *index);

private:
    TSchemaIndex *FIndex;
};

class TSchemaIndexField : public TSchemaIndexItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::IndexField; }
    static TSchemaIndexField *Create(const QString &name, TSchemaIndex *index);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    // The last index field takes its index with it.
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    TSchemaField *Field = nullptr;
    TSchemaIndexFieldOptions Options;

private:
    using TSchemaIndexItem::TSchemaIndexItem;
};

class TSchemaIndexFields : public TSchemaItems<TSchemaIndexField>
{
public:
    using TSchemaItems<TSchemaIndexField>::TSchemaItems;
};

class TSchemaIndex : public TSchemaTableItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Index; }
    static TSchemaIndex *Create(const QString &name, TSchemaTable *table);
    ~TSchemaIndex() override;
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

    TSchemaIndexOptions Options;
    bool Auto = false;
    TSchemaListRef<TSchemaIndexFields> IndexFields() const { return FIndexFields.get(); }
    // Exactly one index field, and that is the field of one of the table's foreign keys.
    bool IsForeignIndex() const;

private:
    friend class TSchemaIndexField;
    using TSchemaTableItem::TSchemaTableItem;
    std::unique_ptr<TSchemaIndexFields> FIndexFields;
};

// A data row (seed record or example row); unnamed.
class TSchemaData : public TSchemaTableItem
{
public:
    ~TSchemaData() override;
    // The row's number, which Find(Index) of its list looks for; its first Pos until set.
    int Index() const { return FIndex; }
    void SetIndex(int index) { FIndex = index; }
    int GetPos() const override { return FIndex; }
    void Trace(TSchemaVisitor &visitor) override;
    TSchemaListRef<TSchemaItems<TSchemaValue>> Values() const { return FValues.get(); }

protected:
    explicit TSchemaData(TSchemaTable *table);

private:
    friend class TSchemaValue;
    int FIndex = 0;
    std::unique_ptr<TSchemaItems<TSchemaValue>> FValues;
};

class TSchemaRecord : public TSchemaData
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Record; }
    static TSchemaRecord *Create(TSchemaTable *table);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

private:
    using TSchemaData::TSchemaData;
};

class TSchemaExample : public TSchemaData
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Example; }
    static TSchemaExample *Create(TSchemaTable *table);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

private:
    using TSchemaData::TSchemaData;
};

// An item of a data row (value).
class TSchemaDataItem : public TSchemaItem
{
public:
    TSchemaData *Data() const { return FData; }

protected:
    TSchemaDataItem(const QString &name, TSchemaData *data);

private:
    TSchemaData *FData;
};

// One field's value in a data row, named after the field.
class TSchemaValue : public TSchemaDataItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Value; }
    static TSchemaValue *Create(const QString &name, TSchemaData *data);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    // The last value takes its row with it.
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    TSchemaField *Field = nullptr;
    QVariant Value;

private:
    using TSchemaDataItem::TSchemaDataItem;
};

class TSchemaTable : public TSchemaSchemaObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Table; }
    // Into the schema's Tables.
    static TSchemaTable *Create(const QString &name, TSchema *schema);
    // A lookup table (tcLookup, the lookup as delegate) into LUTs; ESchema when Tables holds the name.
    static TSchemaTable *CreateLUT(const QString &name, TSchema *schema, TSchemaLookup *lookup);
    ~TSchemaTable() override;
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;
    // The own entity text, else the delegate's, else the table's name.
    QString GetEntity() const override;

    TSchemaTableClass TableClass = tcEntity;
    bool IsLUT() const { return TableClass == tcLookup; }

    TSchemaListRef<TSchemaItems<TSchemaField>> Fields() const { return FFields.get(); }
    TSchemaListRef<TSchemaItems<TSchemaIndex>> Indices() const { return FIndices.get(); }
    TSchemaListRef<TSchemaItems<TSchemaForeign>> Foreigns() const { return FForeigns.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaRecord>> Records() const { return FRecords.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaExample>> Examples() const { return FExamples.get(); }
    // Frees every example row at once (removing them one by one costs a search of the list each).
    void ClearExamples() { FExamples.reset(); }

    // The first field of that class; nullptr for none.
    TSchemaField *FindField(const TSchemaFieldClass *fieldClass) const;

private:
    friend class TSchemaField;
    friend class TSchemaForeign;
    friend class TSchemaIndex;
    friend class TSchemaRecord;
    friend class TSchemaExample;
    using TSchemaSchemaObject::TSchemaSchemaObject;

    std::unique_ptr<TSchemaItems<TSchemaField>> FFields;
    std::unique_ptr<TSchemaItems<TSchemaIndex>> FIndices;
    std::unique_ptr<TSchemaItems<TSchemaForeign>> FForeigns;
    std::unique_ptr<TSchemaItemList<TSchemaRecord>> FRecords;
    std::unique_ptr<TSchemaItemList<TSchemaExample>> FExamples;
};
