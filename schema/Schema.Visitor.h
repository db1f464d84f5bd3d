#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The visitor of every traversal of a schema (XML, SQL scripts, data stock, name resolution,
// completion). A traversal derives from TSchemaVisitor, overrides the Visit overloads it needs (with
// "using TSchemaVisitor::Visit;") and sets Options; Item.Trace(visitor) walks an item and its subtree,
// Item.Accept(visitor) hands over the item alone. A visitor may remove the item it visits.

class TSchema;
class TSchemaTable;
class TSchemaField;
class TSchemaForeign;
class TSchemaIndex;
class TSchemaIndexField;
class TSchemaValue;
class TSchemaRecord;
class TSchemaExample;
class TSchemaView;
class TSchemaColumn;
class TSchemaJoin;
class TSchemaParameter;
class TSchemaWhere;
class TSchemaGroup;
class TSchemaHaving;
class TSchemaOrder;
class TSchemaFieldClass;
class TSchemaLookup;
class TSchemaEnum;
class TSchemaHelpObject;
class TSchemaPropItem;

// What the tree walk leaves out (or adds); see TSchema::Trace and TSchemaTable::Trace.
MORV_ENUM(TSchemaVistitOption, NoVisitTables, NoVisitLUTs, VisitLUTsFirst, NoVisitFieldDefs, NoVisitRecords,
          NoVisitExamples, NoVisitValues, NoVisitViews, NoVisitClasses, NoVisitLookups, NoVisitObjects,
          NoVisitProps, VisitTableViews, VisitGenericViews);
using TSchemaVistitOptions = TEnumSetOf<TSchemaVistitOption>;

class TSchemaVisitor
{
public:
    TSchemaVisitor();
    virtual ~TSchemaVisitor();
    TSchemaVisitor(const TSchemaVisitor &) = delete;
    TSchemaVisitor &operator=(const TSchemaVisitor &) = delete;

    TSchemaVistitOptions Options;

    bool Has(TSchemaVistitOption option) const { return Options.contains(option); }
    // Set by a Visit of a table or view to make the walk skip its children and properties; they keep
    // their value until the visitor changes them.
    bool TableNotFound() const { return FTableNotFound; }
    bool ViewNotFound() const { return FViewNotFound; }

    virtual void Visit(TSchema &schema);
    virtual void Visit(TSchemaTable &table);
    virtual void Visit(TSchemaField &field);
    virtual void Visit(TSchemaForeign &foreign);
    virtual void Visit(TSchemaIndex &index);
    virtual void Visit(TSchemaIndexField &indexField);
    virtual void Visit(TSchemaValue &value);
    virtual void Visit(TSchemaRecord &record);
    virtual void Visit(TSchemaExample &example);
    virtual void Visit(TSchemaView &view);
    virtual void Visit(TSchemaColumn &column);
    virtual void Visit(TSchemaJoin &join);
    virtual void Visit(TSchemaParameter &parameter);
    virtual void Visit(TSchemaWhere &where);
    virtual void Visit(TSchemaGroup &group);
    virtual void Visit(TSchemaHaving &having);
    virtual void Visit(TSchemaOrder &order);
    virtual void Visit(TSchemaFieldClass &fieldClass);
    virtual void Visit(TSchemaLookup &lookup);
    virtual void Visit(TSchemaEnum &value);
    virtual void Visit(TSchemaHelpObject &object);
    virtual void Visit(TSchemaPropItem &property);

protected:
    bool FTableNotFound = false;
    bool FViewNotFound = false;
};
