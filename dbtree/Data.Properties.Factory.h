#pragma once

#include "measurement/Data.Enums.h"
#include "measurement/Rule.Classes.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <array>
#include <functional>

class TDataAdaption;
class TPropDataSets;
class TSchemaColumn;
class TSchemaView;

// The list framework has an entry-type factory of its own for fixed columns; this one builds the rows of
// the property editor from the schema at run time, so it keeps to a namespace of its own.
namespace DataProperties {

// The entry types of a record's rows, one type set per entity made from its edit view: the groups that
// decide what the agents show, read and write, the edit kinds and value lists by field type and class,
// one shared type per referenced entity, and the handlers of the rows that need the database (body
// types of a project, locations of a body, the locations a rule uses). Main thread only.
class TEntryTypeFactory
{
public:
    // All three outlive the factory.
    TEntryTypeFactory(TEntryTypeBase &typeBase, TDataAdaption &adaption, TPropDataSets &dataSets);
    virtual ~TEntryTypeFactory();
    TEntryTypeFactory(const TEntryTypeFactory &) = delete;
    TEntryTypeFactory &operator=(const TEntryTypeFactory &) = delete;

    // The shown text of the information rows of the database record (catalog 15, DBMS name 7, DBMS
    // version 13).
    std::function<QString(int typeID)> OnGetProperty;
    // A label was edited.
    std::function<void(TEntity entity, const QString &name)> OnRename;
    // The trade of the project with that id was edited.
    std::function<void(int id)> OnTradeChaged;
    // The rule of the inspection rule with that id, as its standard makes it: the lists of standards and
    // point types offer what that rule offers. Without it the lists hold every value.
    std::function<PRule(int inspection)> OnGetRule;

    // True while a new pass is edited: every row is editable then.
    bool IsNewPass = false;

    // The type set of the entity's edit view, registered in the type base; nothing for eNone or an
    // entity that has one.
    virtual void CreateTypes(TEntity entity);
    // The shared row type of the entity reads its value list again; for eUsed the locations' check list.
    void UpdateType(TEntity entity);

private:
    TEntryType *AddColumn(TEntryTypeSet &typeSet, TEntity entity, const TSchemaView *view,
                          TSchemaColumn *column, TGroupIndex group);
    TTypeParam ColumnParams(TEntity entity, const TSchemaView *view, TSchemaColumn *column,
                            TGroupIndex group);
    void AddHandlers(TEntryType &type, TEntity entity, TSchemaColumn *column);
    void AddLocationList(TEntryType &type);
    // The row's values that the rule of the inspection rule with that id offers (all without a rule).
    void AddRuleList(TEntryType &type, const std::function<int()> &inspection,
                     const std::function<bool(const TRule &rule, int value)> &offered);

    TEntryTypeBase &FTypeBase;
    TDataAdaption &FAdaption;
    TPropDataSets &FDataSets;
    std::array<TEntryType *, std::size_t(eProps) + 1> FLinkTypes{};
    TEntryType *FUsedType = nullptr;
};

} // namespace DataProperties
