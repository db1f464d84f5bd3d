#pragma once

#include "schema/Schema.ViewItems.h"

#include <QDateTime>

#include <array>
#include <memory>

// The schema: the root of the item tree, with its tables, views, field classes, lookups and help
// objects. Freeing it frees the whole tree. Built in one pass by the schema factory, then only read;
// derived views are added later.

class TSchemaEnum;

// A field role with display texts only. A class named like a standard field class ("Primary") enters
// the schema's standard-class table unless that standard class has one already.
class TSchemaFieldClass : public TSchemaSchemaObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::FieldClass; }
    static TSchemaFieldClass *Create(const QString &name, TSchema *schema);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

private:
    using TSchemaSchemaObject::TSchemaSchemaObject;
};

// An object of a lookup (enumeration value).
class TSchemaLookupObject : public TSchemaObject
{
public:
    TSchemaLookup *Lookup() const { return FLookup; }

protected:
    TSchemaLookupObject(const QString &name, TSchemaLookup *lookup);

private:
    TSchemaLookup *FLookup;
};

class TSchemaEnum : public TSchemaLookupObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Enum; }
    // Numbered after the lookup's last value (the first value gets 0).
    static TSchemaEnum *Create(const QString &name, TSchemaLookup *lookup);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    // The last value takes its lookup with it.
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;
    int GetPos() const override { return Index; }

    int Index = 0;

private:
    using TSchemaLookupObject::TSchemaLookupObject;
};

class TSchemaLookup : public TSchemaSchemaObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Lookup; }
    static TSchemaLookup *Create(const QString &name, TSchema *schema);
    ~TSchemaLookup() override;
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

    // The own type text, else the lookup's name.
    QString TypeName() const { return FTypeName.isEmpty() ? Name() : FTypeName; }
    void SetTypeName(const QString &text) { FTypeName = text; }
    const QString &OwnTypeName() const { return FTypeName; }
    // The value prefix of the description; carried along only.
    QString Prefix;
    // The lookup table stores the values' captions instead of their names.
    bool Alias = false;
    TSchemaListRef<TSchemaItems<TSchemaEnum>> Enums() const { return FEnums.get(); }

private:
    friend class TSchemaEnum;
    using TSchemaSchemaObject::TSchemaSchemaObject;
    QString FTypeName;
    std::unique_ptr<TSchemaItems<TSchemaEnum>> FEnums;
};

// A named object with display texts only, for captions of things that are no table ("Types").
class TSchemaHelpObject : public TSchemaSchemaObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::HelpObject; }
    static TSchemaHelpObject *Create(const QString &name, TSchema *schema);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

private:
    using TSchemaSchemaObject::TSchemaSchemaObject;
};

class TSchema : public TSchemaObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Schema; }
    static std::unique_ptr<TSchema> Create(const QString &name);
    ~TSchema() override;
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    // The schema belongs to whoever created it: Remove frees its whole tree and properties and leaves
    // it empty.
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

    int Version = 0;
    int Build = 0;
    TAutoTitle AutoTitle = atDelegate;
    QString Author;
    QString Company;
    QString Subject;
    QString Copyright;
    QString AppVersion;
    QDateTime DesignDate;

    TSchemaListRef<TSchemaItems<TSchemaTable>> Tables() const { return FTables.get(); }
    TSchemaListRef<TSchemaItems<TSchemaTable>> LUTs() const { return FLUTs.get(); }
    TSchemaListRef<TSchemaItems<TSchemaView>> Views() const { return FViews.get(); }
    TSchemaListRef<TSchemaItems<TSchemaView>> TableViews() const { return FTableViews.get(); }
    TSchemaListRef<TSchemaItems<TSchemaView>> LutViews() const { return FLutViews.get(); }
    TSchemaListRef<TSchemaItems<TSchemaView>> GenericViews() const { return FGenericViews.get(); }
    TSchemaListRef<TSchemaItems<TSchemaFieldClass>> Classes() const { return FClasses.get(); }
    TSchemaListRef<TSchemaItems<TSchemaLookup>> Lookups() const { return FLookups.get(); }
    TSchemaListRef<TSchemaItems<TSchemaHelpObject>> Objects() const { return FObjects.get(); }

    // In Tables, else in LUTs; nullptr when none.
    TSchemaTable *FindTable(const QString &name) const;
    // "Table.Field" with the table in Tables (lookup tables are not searched); nullptr when a part is
    // empty or missing or nothing is found.
    TSchemaField *FindField(const QString &tableDotField) const;
    // The class of the standard-class table; nullptr for sfcNone and standard classes without one.
    TSchemaFieldClass *FindClass(TSchemaStdFieldClass stdClass) const;

    void RegisterStdClass(TSchemaFieldClass *fieldClass);
    bool IsStdClass(const TSchemaFieldClass *fieldClass, TSchemaStdFieldClass stdClass) const;
    bool IsStdClassIn(const TSchemaFieldClass *fieldClass, TSchemaStdFieldClasses stdClasses) const;
    // sfcNone for nullptr and for classes without a standard class.
    TSchemaStdFieldClass StdClassOf(const TSchemaFieldClass *fieldClass) const;

private:
    friend class TSchemaTable;
    friend class TSchemaView;
    friend class TSchemaFieldClass;
    friend class TSchemaLookup;
    friend class TSchemaHelpObject;
    explicit TSchema(const QString &name);
    void FreeTree();

    std::array<TSchemaFieldClass *, 8> FStdClasses{};
    std::unique_ptr<TSchemaItems<TSchemaTable>> FTables;
    std::unique_ptr<TSchemaItems<TSchemaView>> FViews;
    std::unique_ptr<TSchemaItems<TSchemaView>> FTableViews;
    std::unique_ptr<TSchemaItems<TSchemaView>> FGenericViews;
    std::unique_ptr<TSchemaItems<TSchemaFieldClass>> FClasses;
    std::unique_ptr<TSchemaItems<TSchemaLookup>> FLookups;
    std::unique_ptr<TSchemaItems<TSchemaTable>> FLUTs;
    std::unique_ptr<TSchemaItems<TSchemaView>> FLutViews;
    std::unique_ptr<TSchemaItems<TSchemaHelpObject>> FObjects;
};
