#pragma once

#include "schema/Schema.Tables.h"

#include <array>

// Views and what they hold: columns, joins, parameters, conditions, groupings and orderings.

class TSchemaView;
class TSchemaColumn;
class TSchemaParameter;

// An item of a view (join, parameter, condition, group, order).
class TSchemaViewItem : public TSchemaItem
{
public:
    TSchemaView *View() const { return FView; }

protected:
    TSchemaViewItem(const QString &name, TSchemaView *view);

private:
    TSchemaView *FView;
};

// An object of a view (column).
class TSchemaViewObject : public TSchemaObject
{
public:
    TSchemaView *View() const { return FView; }

protected:
    TSchemaViewObject(const QString &name, TSchemaView *view);

private:
    TSchemaView *FView;
};

class TSchemaColumn : public TSchemaViewObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Column; }
    static TSchemaColumn *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    // Also leaves the view's standard-column table.
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

    // nullptr for calculated and constant columns. Setting it enters the column into the view's
    // standard-column table (the first column of each standard class wins) and makes the field the
    // delegate.
    TSchemaField *Field() const { return FField; }
    void SetField(TSchemaField *field);

    // Exposed under its own name instead of its field's.
    bool Alias = false;
    // Stands for all fields of its field's table, or was copied from another view's columns.
    bool SelectAll = false;
    TSchemaAggregate Aggregate = aggNone;
    TSchemaFunction Function_ = functNone;
    bool Calculated = false;
    bool Masked = false;
    QVariant Value;
    TFieldType ColumnType = ftUnknown;
    TSchemaFieldClass *ColumnClass = nullptr;

    // The column's name with Alias or without field, else the field's name.
    QString FieldName() const;
    // ColumnClass, else the field's class.
    TSchemaFieldClass *FieldClass() const;
    TSchemaStdFieldClass FieldStdClass() const;
    // ftInteger for aggCount, else ColumnType when known, else the field's DataType.
    TFieldType FieldType() const;

private:
    using TSchemaViewObject::TSchemaViewObject;
    TSchemaField *FField = nullptr;
};

class TSchemaJoin : public TSchemaViewItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Join; }
    static TSchemaJoin *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    TSchemaField *LeftField = nullptr;
    TSchemaField *RightField = nullptr;
    TSchemaJoinType JoinType = jtInner;

private:
    using TSchemaViewItem::TSchemaViewItem;
};

class TSchemaParameter : public TSchemaViewItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Parameter; }
    static TSchemaParameter *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    TFieldType DataType = ftUnknown;
    // Null makes it a run-time parameter.
    QVariant Value;

private:
    using TSchemaViewItem::TSchemaViewItem;
};

// Base of where and having.
class TSchemaCondition : public TSchemaViewItem
{
public:
    TSchemaField *Field = nullptr;
    // A parameter of the same view, or none.
    TSchemaParameter *Parameter = nullptr;
    TSchemaCompare Compare = coEQ;
    TSchemaAggregate Aggregate = aggNone;

protected:
    using TSchemaViewItem::TSchemaViewItem;
};

class TSchemaWhere : public TSchemaCondition
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Where; }
    static TSchemaWhere *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

private:
    using TSchemaCondition::TSchemaCondition;
};

class TSchemaHaving : public TSchemaCondition
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Having; }
    static TSchemaHaving *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

private:
    using TSchemaCondition::TSchemaCondition;
};

class TSchemaGroup : public TSchemaViewItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Group; }
    static TSchemaGroup *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    TSchemaField *Field = nullptr;

private:
    using TSchemaViewItem::TSchemaViewItem;
};

class TSchemaOrder : public TSchemaViewItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::Order; }
    static TSchemaOrder *Create(const QString &name, TSchemaView *view);
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;

    TSchemaField *Field = nullptr;
    // Descending.
    bool Invers = false;

private:
    using TSchemaViewItem::TSchemaViewItem;
};

class TSchemaView : public TSchemaSchemaObject
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::View; }
    // A native view into Views; ESchema when a table or lookup table has the name.
    static TSchemaView *Create(const QString &name, TSchema *schema);
    // The view of a table (into TableViews), of a lookup table (LutViews), derived from view
    // (GenericViews); each takes its table or base view as delegate.
    static TSchemaView *CreateTable(TSchemaTable *table, TSchema *schema);
    static TSchemaView *CreateLookup(TSchemaTable *lut, TSchema *schema);
    static TSchemaView *CreateGeneric(const QString &name, TSchemaView *view, TSchema *schema);
    ~TSchemaView() override;
    const TSchemaClass &ItemClass() const override { return ClassType(); }
    // Leaves the list of its source.
    void Remove() override;
    void Accept(TSchemaVisitor &visitor) override;
    void Trace(TSchemaVisitor &visitor) override;

    TSchemaViewSource Source() const { return FSource; }
    // The table of which the view shows one row per row; makes the table the delegate.
    TSchemaTable *Unique() const { return FUnique; }
    void SetUnique(TSchemaTable *table);
    TSchemaViewOptions Options;
    // The maximum number of rows; 0 for no limit.
    int Limit = 0;

    TSchemaListRef<TSchemaItems<TSchemaColumn>> Columns() const { return FColumns.get(); }
    TSchemaListRef<TSchemaItems<TSchemaParameter>> Parameters() const { return FParameters.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaJoin>> Joins() const { return FJoins.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaWhere>> Wheres() const { return FWheres.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaGroup>> Groups() const { return FGroups.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaHaving>> Havings() const { return FHavings.get(); }
    TSchemaListRef<TSchemaItemList<TSchemaOrder>> Orders() const { return FOrders.get(); }

    // The view's first column of that standard class; nullptr for none and for sfcNone.
    TSchemaColumn *FindColumn(TSchemaStdFieldClass stdClass) const;

private:
    friend class TSchemaColumn;
    friend class TSchemaJoin;
    friend class TSchemaParameter;
    friend class TSchemaWhere;
    friend class TSchemaHaving;
    friend class TSchemaGroup;
    friend class TSchemaOrder;
    TSchemaView(const QString &name, TSchema *schema, TSchemaViewSource source);
    static TSchemaView *AddTo(std::unique_ptr<TSchemaView> view, TSchema *schema);

    TSchemaViewSource FSource;
    TSchemaTable *FUnique = nullptr;
    std::array<TSchemaColumn *, 8> FStdColumns{};
    std::unique_ptr<TSchemaItems<TSchemaColumn>> FColumns;
    std::unique_ptr<TSchemaItems<TSchemaParameter>> FParameters;
    std::unique_ptr<TSchemaItemList<TSchemaJoin>> FJoins;
    std::unique_ptr<TSchemaItemList<TSchemaWhere>> FWheres;
    std::unique_ptr<TSchemaItemList<TSchemaGroup>> FGroups;
    std::unique_ptr<TSchemaItemList<TSchemaHaving>> FHavings;
    std::unique_ptr<TSchemaItemList<TSchemaOrder>> FOrders;
};
