/*
 * Builds the rows of the property editor at run time from the columns of an entity's edit view.
 * CreateTypes walks the columns and picks a group for each, AddColumn turns a column into an entry
 * type with the settings from ColumnParams, and AddHandlers attaches what has to be asked while
 * the row is in use. The handlers capture the factory and query the data sets at call time, so the
 * factory has to live as long as its types are used. The first type made for a referenced entity
 * is remembered, which lets UpdateType reload its list later.
 */
#include "dbtree/Data.Properties.Factory.h"

#include "database/Data.Adaption.h"
#include "dbtree/Data.Properties.h"
#include "dbtree/DbTree.SchemaListUtils.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.Points.h"
#include "measurement/Rule.Types.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Tables.h"
#include "schema/Schema.ViewItems.h"
#include "uicore/mvc/MVC.Entry.h"
#include "uicore/mvc/MVC.ListEntries.h"

#include <QCoreApplication>
#include <QDateTime>

namespace DataProperties {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Data.Properties.Factory", text);
}

// The rows every record shows in its own group; the rest are read-only details.
const TFieldClasses MainClasses{fcType,   fcLabel, fcComment, fcBarcode, fcSN,    fcLogo,
                                fcOption, fcUser,  fcPath,    fcManual,  fcReport};
// Without debugAlleFelder these rows are not shown at all.
const TFieldClasses HiddenClasses{fcPrimary, fcActive, fcOrder, fcOrigin};

// The group a record's rows start in.
TGroupIndex FirstGroup(TEntity entity)
{
    // This start group holds only until CreateTypes meets the label column, which switches to
    // group 0 (1 for a pass). Rows in front of the label therefore keep it, and an entity without
    // a label stays in it throughout. The comparison with eResult depends on the order of the
    // enum.
    if (entity == ePass)
        return 1;
    if (entity == eBox || entity == eSensor || entity == eApp || entity >= eResult)
        return 2;
    return 0;
}

// The class alone does not prove a foreign entity: a type column may carry a lookup instead.
// AddColumn therefore also checks GetForeignEntity.
bool IsReference(TFieldClass fieldClass)
{
    return fieldClass == fcMaster || fieldClass == fcType || fieldClass == fcLink;
}

} // namespace

TEntryTypeFactory::TEntryTypeFactory(TEntryTypeBase &typeBase, TDataAdaption &adaption,
                                     TPropDataSets &dataSets)
    : FTypeBase(typeBase), FAdaption(adaption), FDataSets(dataSets)
{}

TEntryTypeFactory::~TEntryTypeFactory() = default;

// Runs once per entity: the set is registered under the entity's number, and a second call finds
// it and returns. Column order matters, because the group changes on the way through the view.
void TEntryTypeFactory::CreateTypes(TEntity entity)
{
    if (entity == eNone || FTypeBase.FindSet(int(entity)))
        return;
    const TSchemaView *view = FDataSets.GetPropView(entity);
    auto typeSet =
        std::make_unique<TEntryTypeSet>(view->Name(), view->Caption(), view->Plural(), int(entity));
    TGroupIndex group = FirstGroup(entity);
    const bool allFields = HasDebugFlag(debugAlleFelder);
    bool primaryMet = false;
    for (TSchemaColumn *column : view->Columns()) {
        const TFieldClass fieldClass = GetColumnFieldClass(column);
        if (fieldClass == fcLabel)
            group = entity == ePass ? 1 : 0;
        // std::exchange is reached only for a primary column with the debug flag on, so the two
        // information rows are added once, in front of the first key column, even if the view has
        // several.
        if (allFields && fieldClass == fcPrimary && !std::exchange(primaryMet, true)) {
            TSchemaListUtils::AddEntityType(*typeSet, view, 4);
            TSchemaListUtils::AddSourceType(*typeSet, view, 4);
        }
        // Main and calculated columns take the running group. Others depend on the debug flag: an
        // fcOrder column gets a row in group 3 with it and no row at all without it, while a
        // column in neither class list goes to group 3 or to the read-only group 2.
        const bool main = MainClasses.contains(fieldClass) || (entity == ePoint && fieldClass == fcIdent);
        if (main || column->Calculated)
            AddColumn(*typeSet, entity, view, column, group);
        else if (allFields)
            AddColumn(*typeSet, entity, view, column, 3);
        else if (!HiddenClasses.contains(fieldClass))
            AddColumn(*typeSet, entity, view, column, 2);
    }
    if (entity == eProps) {
        for (TEntryType *info : {TSchemaListUtils::AddCatalogType(*typeSet, 15, 4),
                                 TSchemaListUtils::AddDbmsNameType(*typeSet, 7, 4),
                                 TSchemaListUtils::AddDbmsVersType(*typeSet, 13, 4)}) {
            // The pointer is captured by value because the loop variable changes. OnGetProperty is
            // tested on display, so it may be set after the types were made.
            info->OnDisplayValue = [this, info](TEntry *, const QVariant &) {
                return OnGetProperty ? OnGetProperty(info->TypeID()) : QString();
            };
        }
    }
    // Moving the set in hands over ownership only; the type pointers kept in FLinkTypes, FUsedType
    // and the handlers stay valid.
    FTypeBase.Add(std::move(typeSet));
}

// Starts from the general parameters of the column and overrides what the property editor needs
// differently. Calculated columns are decided first, so their field type has no say in the edit
// kind.
TTypeParam TEntryTypeFactory::ColumnParams(TEntity entity, const TSchemaView *view, TSchemaColumn *column,
                                           TGroupIndex group)
{
    TTypeParam params = TSchemaListUtils::GetParameter(column, group);
    const TFieldClass fieldClass = GetColumnFieldClass(column);
    const TFieldType fieldType = column->FieldType();
    const bool checkList =
        entity == eInspection && column->Calculated && GetForeignEntity(column) == eLocation;
    // A history row accepts typed text as well as a chosen id; TPropDataSets::WriteOrigin handles
    // both.
    if (column->Calculated)
        params.EditType = checkList                                  ? etCheckList
                          : (entity == eOperator || entity == ePass) ? etHistory
                                                                     : etList;
    else if (fieldType == ftString && fieldClass == fcPath)
        params.EditType = etPath;
    else if (fieldType == ftInteger && IsReference(fieldClass))
        params.EditType = etList;
    else if (fieldType == ftDateTime && entity == ePass)
        params.EditType = etDateTime;
    else if (fieldType == ftBlob && fieldClass == fcLogo)
        params.EditType = etPicture;

    if (params.EditType == etList || params.EditType == etCheckList || params.EditType == etHistory) {
        const TEntity foreign = GetForeignEntity(column);
        // Rows that may stay empty: the calculated rows of a rule, the location of a unit and the
        // body type of a body. These allow null, the other lists do not.
        const bool mayStayEmpty = (entity == eInspection && column->Calculated) ||
                                  (entity == eUnit && foreign == eLocation) ||
                                  (entity == eBody && foreign == eBodyType);
        params.ListOptions =
            mayStayEmpty ? TListOptions{loWarnEmpty, loAllowNull} : TListOptions{loUseSingle, loWarnEmpty};
    }
    if (fieldType == ftDateTime && entity == ePass)
        params.Default = QDateTime::currentDateTime();
    else if (GetColumnLookup(column) == lutGuideline)
        params.Default = int(DefaultStandard());

    params.IconIndex = GetEntityImage(view);
    const QString name = column->FieldName();
    params.Mandatory = FAdaption.IsMandatory(entity, name);
    const bool optional = (entity == eProfile && fieldClass == fcOffset) ||
                          (entity == eResult && (fieldClass == fcIdent || fieldClass == fcAutosequ ||
                                                 fieldClass == fcReed || fieldClass == fcError)) ||
                          (entity == eMeasure && fieldClass == fcTime);
    // Mandatory wins over optional: the time of a measure is optional unless the adaption demands
    // it.
    params.Optional = optional && !params.Mandatory;
    return params;
}

TEntryType *TEntryTypeFactory::AddColumn(TEntryTypeSet &typeSet, TEntity entity, const TSchemaView *view,
                                         TSchemaColumn *column, TGroupIndex group)
{
    const TTypeParam params = ColumnParams(entity, view, column, group);
    const TFieldClass fieldClass = GetColumnFieldClass(column);
    const TEntity foreign = GetForeignEntity(column);
    TEntryType *type = nullptr;
    // Tested before the references, so the check list keeps a type of its own and never becomes
    // the shared type of eLocation. UpdateType(eUsed) reaches it through FUsedType.
    if (params.EditType == etCheckList) {
        type = TEntryType::Add(typeSet, params);
        FUsedType = type;
        AddLocationList(*type);
    } else if (IsReference(fieldClass) && foreign != eNone && params.EditType != etInteger) {
        // A reference into the array, so that the assignment below stores the new type there. The
        // array ends at eProps, which bounds the entities that may be referenced.
        TEntryType *&shared = FLinkTypes[std::size_t(foreign)];
        // One value list per referenced entity; a row of another name reads its own field.
        if (shared && shared->Name() == params.Name) {
            // Of the parameters computed above only the edit kind and the name have counted here;
            // the type is built from the shared one and just gets its own group.
            type = TEntryType::Add(typeSet, *shared);
            type->SetGroup(group);
        } else {
            type = TEntryType::Add(typeSet, params);
            // A column with a lookup has its values already, so only one without takes the records
            // of the referenced entity. The choice set is open just while the type takes them; a
            // lookup column reaches the Close without having opened it.
            if (GetColumnLookup(column) == lutNone)
                type->SetValueSet(*FDataSets.TypeSets().Open(foreign));
            FDataSets.TypeSets().GetDataSet(foreign)->Close();
            if (!shared)
                shared = type;
        }
    } else {
        type = TEntryType::Add(typeSet, params);
    }
    if (const TSchemaField *field = column->Field(); field && field->Lookup() && fieldClass == fcType) {
        TIdentStrings &values = type->GetValueStrings();
        for (const TSchemaEnum *value : field->Lookup()->Enums())
            values.Add(value->Caption(), value->Index);
    }
    // Comes last because the handlers depend on the finished type, for example on its edit kind.
    AddHandlers(*type, entity, column);
    return type;
}

// The row's value is a list of flags, one per location in the order Locations returns them. Names
// and flags are matched by position only, so both must come from that same order.
void TEntryTypeFactory::AddLocationList(TEntryType &type)
{
    // The locations of the rule's body type, read whenever the row is shown.
    type.OnValueList = [this](TIdentStrings &strings) {
        strings.Clear();
        if (FDataSets.BodyType())
            for (const TIdLabel &location : FDataSets.Locations(FDataSets.BodyType()))
                strings.Add(location.Label, location.ID);
    };
    type.OnDisplayValue = [this, &type](TEntry *, const QVariant &value) -> QString {
        const QVariantList flags = value.toList();
        if (!FDataSets.BodyType() || type.GetValueStrings().Count() == 0)
            return Tr("Keine vorhanden");
        const auto used =
            std::count_if(flags.begin(), flags.end(), [](const QVariant &f) { return f.toBool(); });
        // Has to precede the comparison below, where an empty flag list would count as all (0 of
        // 0). With three locations, three flags set give the "Alle" text, two the "Einige" text
        // and none an empty one.
        if (used == 0)
            return {};
        return (used == flags.size() ? Tr("Alle %1 verwenden") : Tr("Einige %1 verwenden"))
            .arg(type.CaptPlu());
    };
    type.OnValidate = [](TEntry *entry, int &code) {
        const QVariantList flags = entry->Value().toList();
        // none_of is also true for an empty list, so a rule without any locations gets the code
        // too.
        if (std::none_of(flags.begin(), flags.end(), [](const QVariant &f) { return f.toBool(); }))
            code = -1;
    };
}

// The inspection id is passed as a function because the type outlives the record: it is asked
// again whenever the edit list is built. Only that list is narrowed; the values of the type itself
// stay complete.
void TEntryTypeFactory::AddRuleList(TEntryType &type, const std::function<int()> &inspection,
                                    const std::function<bool(const TRule &rule, int value)> &offered)
{
    type.OnEditList = [this, &type, inspection, offered](TEntryType *, TIdentStrings &editList) {
        editList.Clear();
        const PRule rule = OnGetRule ? OnGetRule(inspection()) : PRule();
        const TIdentStrings &values = type.GetValueStrings();
        for (int i = 0; i < values.Count(); ++i)
            if (!rule || offered(*rule, values.GetId(i)))
                editList.Add(values.Strings()[i], values.GetId(i));
    };
}

// The handlers are plain assignments, so if a column matches several branches that set OnChanged,
// the last one stays.
void TEntryTypeFactory::AddHandlers(TEntryType &type, TEntity entity, TSchemaColumn *column)
{
    const TFieldClass fieldClass = GetColumnFieldClass(column);
    const TEntity foreign = GetForeignEntity(column);
    const QString name = column->FieldName();
    if (entity == eInspection && column->Calculated && foreign == eBodyType) {
        // The body types the project's bodies have, for the rule being edited.
        type.OnEditList = [this](TEntryType *, TIdentStrings &editList) {
            editList.Clear();
            for (const TIdLabel &bodyType :
                 FDataSets.ProjectBodyTypes(FDataSets.GetDataSet(eInspection)->GetMaster()))
                editList.Add(bodyType.Label, bodyType.ID);
        };
    }
    if (entity == eUnit && foreign == eLocation) {
        // The locations of the body type of the unit's body.
        type.OnEditList = [this](TEntryType *, TIdentStrings &editList) {
            editList.Clear();
            for (const TIdLabel &location : FDataSets.BodyLocations(FDataSets.GetDataSet(eUnit)->GetMaster()))
                editList.Add(location.Label, location.ID);
        };
        type.OnValidate = [this](TEntry *entry, int &code) {
            const int location = entry->Value().toInt();
            const int body = FDataSets.GetDataSet(eUnit)->GetMaster();
            // Location 0 means none and is not checked, so several units of a body may be without
            // one. The unit's own id is passed along so that it does not collide with itself.
            if (location && FDataSets.LocationUsedElsewhere(body, entry->DataID(), location))
                code = 100;
        };
    }
    // A rule's standard decides the standards it may change to and the point types its points may have.
    if (entity == eInspection && GetColumnLookup(column) == lutGuideline)
        AddRuleList(
            type, [this] { return FDataSets.GetDataSet(eInspection)->GetLocation(); },
            [](const TRule &rule, int value) {
                TIdentStrings standards;
                StandardsToIdentStrings(rule.Richtlinie(), standards);
                return standards.GetIndex(value) >= 0;
            });
    // The master of a point is its inspection rule, hence GetMaster here, whereas the standard's
    // row belongs to the rule itself and uses GetLocation.
    if (entity == ePoint && GetColumnLookup(column) == lutPointType)
        AddRuleList(
            type, [this] { return FDataSets.GetDataSet(ePoint)->GetMaster(); },
            [](const TRule &rule, int value) {
                // A point without a condition is a point of every standard.
                return value == ptNone || rule.Point().ValidPoints().contains(TPointType(value));
            });
    // Locations belong to a body type, so those the units chose under the former type no longer
    // fit after a change.
    if (entity == eBody && foreign == eBodyType)
        type.OnChanged = [this](TEntry *entry) { FDataSets.ClearUnitLocations(entry->DataID()); };
    // The texts stand in the order false, true.
    if (fieldClass == fcValid && column->FieldType() == ftBoolean)
        type.SetValueList({Tr("n.i.O."), Tr("i.O.")});
    if (fieldClass == fcLabel)
        type.OnChanged = [this, entity](TEntry *entry) {
            if (OnRename)
                OnRename(entity, entry->Value().toString());
        };
    if (GetColumnLookup(column) == lutTrade)
        type.OnChanged = [this](TEntry *entry) {
            if (OnTradeChaged)
                OnTradeChaged(entry->DataID());
        };
    // Writing a history row can add a name to the list or move one to its front, so the shared
    // type has to read it again: companies for an operator, operators for a pass.
    if (type.EditType() == etHistory)
        type.OnChanged = [this, foreign = entity == eOperator ? eCompany : eOperator](TEntry *) {
            UpdateType(foreign);
        };
    type.OnCanShow = [this, entity, name](TEntryType *) { return FAdaption.CanShow(entity, name); };
    // Asked on each call, so setting IsNewPass takes effect without new types. It lifts only the
    // edit restriction; OnCanShow still follows the adaption.
    type.OnCanEdit = [this, entity, name](TEntry *) { return IsNewPass || FAdaption.CanEdit(entity, name); };
}

void TEntryTypeFactory::UpdateType(TEntity entity)
{
    // The check list has no value set to reload; flagging it as changed is enough, since its
    // OnValueList reads the locations itself.
    if (entity == eUsed) {
        if (FUsedType)
            FUsedType->SetListChanged(true);
        return;
    }
    // Null as long as no row refers to the entity; there is no list to refresh then.
    TEntryType *shared = FLinkTypes[std::size_t(entity)];
    if (!shared)
        return;
    TPropTypeSet *values = FDataSets.TypeSets().Open(entity);
    shared->SetValueSet(*values);
    values->Close();
    shared->SetListChanged(true);
}

} // namespace DataProperties
