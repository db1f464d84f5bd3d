/*
 * Translates between the objects of a schema and the program's enums by position: an enum value is
 * the object's position plus one, and 0 stands for none. The order of tables, lookups and field
 * classes in the schema must therefore match the enums. From enum to object the way goes through
 * At, which throws beyond the list; from object to enum the position is cast unchecked. The column
 * finders apply these translations to a view's columns and give the first match or null.
 */
#include "resultdb/Data.Types.h"

#include "box/catalog/Sensor.Info.h"
#include "box/protocol/Sensor.Types.h"

#include <QCoreApplication>

namespace {
// The item at position; ERangeError beyond the end.
template <class L>
typename L::TItem *At(TSchemaListRef<L> list, int position)
{
    // Callers pass their number minus one, so a view id of -1 arrives as -2 and throws, as does an
    // id beyond the last view.
    if (position < 0 || position >= list.Count())
        throw ERangeError(
            QCoreApplication::translate("Data.Types", "Index %1 außerhalb des Bereichs").arg(position));
    return list.At(position);
}

// Picture numbers for a single entry and for its category. Both are -1 for eNone, and a pair of
// equal numbers uses one picture for both.
struct TPictures
{
    int Entity;
    int Category;
};
// By TEntity ordinal.
constexpr std::array<TPictures, std::size_t(eProps) + 1> Pictures = {{
    {-1, -1}, {2, 3},   {4, 4},   {5, 6},   {7, 8},   {17, 17}, {18, 19}, {20, 20},
    {21, 22}, {23, 23}, {24, 24}, {25, 26}, {27, 28}, {29, 30}, {31, 32}, {33, 34},
    {35, 36}, {37, 37}, {38, 38}, {39, 39}, {40, 40}, {41, 41}, {42, 42},
}};

// A missing table and a lookup table both count as eNone.
TEntity TableEntity(const TSchemaTable *table)
{
    if (!table || table->IsLUT())
        return eNone;
    return TEntity(table->Pos() + 1);
}
} // namespace

// Ids count from 1, so id 1 is the view at position 0 and id 0 means no view. GetViewId is the
// reverse.
TSchemaView *GetSchemaView(const TSchema *schema, int viewId)
{
    return viewId == 0 ? nullptr : At(schema->Views(), viewId - 1);
}

int GetViewId(const TSchemaView *view)
{
    return view ? view->Pos() + 1 : 0;
}

TSchemaView *GetEntityView(const TSchema *schema, TEntity entity)
{
    return entity == eNone ? nullptr : At(schema->TableViews(), entity - 1);
}

TSchemaView *GetLookupView(const TSchema *schema, TLookupType lookupType)
{
    return lookupType == lutNone ? nullptr : At(schema->LutViews(), lookupType - 1);
}

TSchemaTable *GetEntityTable(const TSchema *schema, TEntity entity)
{
    return entity == eNone ? nullptr : At(schema->Tables(), entity - 1);
}

QString GetEntityTableName(const TSchema *schema, TEntity entity)
{
    const TSchemaTable *table = GetEntityTable(schema, entity);
    return table ? table->Name() : QString();
}

// Has no answer for lutNone: it becomes position -1 and throws ERangeError, where GetLookupView
// returns null.
TSchemaLookup *GetSchemaLookup(const TSchema *schema, TLookupType lookupType)
{
    return At(schema->Lookups(), int(lookupType) - 1);
}

TFieldClass GetFieldClass(const TSchemaField *field)
{
    return field && field->FieldClass() ? TFieldClass(field->FieldClass()->Pos() + 1) : fcNone;
}

// A table's view stands at the position of its entity, and a lookup view has none. Native and
// generic views take the entity of their unique table.
TEntity GetViewEntity(const TSchemaView *view)
{
    if (!view)
        return eNone;
    switch (view->Source()) {
    case vsTable:
        return TEntity(view->Pos() + 1);
    case vsLookup:
        return eNone;
    case vsNative:
    case vsGeneric:
        break;
    }
    return TableEntity(view->Unique());
}

TFieldClass GetColumnFieldClass(const TSchemaColumn *column)
{
    return column && column->FieldClass() ? TFieldClass(column->FieldClass()->Pos() + 1) : fcNone;
}

TLookupType GetColumnLookup(const TSchemaColumn *column)
{
    if (!column || !column->Field() || !column->Field()->Lookup())
        return lutNone;
    return TLookupType(column->Field()->Lookup()->Pos() + 1);
}

TEntity GetColumnEntity(const TSchemaColumn *column)
{
    if (!column || !column->Field())
        return eNone;
    const TSchemaTable *table = column->Field()->Table();
    if (table->IsLUT())
        return eNone;
    // Through the table's view, whose position is the entity's.
    return GetViewEntity(table->Schema()->TableViews().Find(table->Name()));
}

// Each link from the column to the target's table is checked, so a column without a foreign key
// gives eNone.
TEntity GetForeignEntity(const TSchemaColumn *column)
{
    if (!column || !column->Field() || !column->Field()->Foreign() || !column->Field()->Foreign()->Target)
        return eNone;
    return TableEntity(column->Field()->Foreign()->Target->Table());
}

namespace {
// Searches in the view's column order, so the earlier of two matches wins. The view must not be
// null.
template <class Match>
TSchemaColumn *FirstColumn(const TSchemaView *view, Match match)
{
    for (int i = 0; i < view->Columns().Count(); ++i) {
        if (match(view->Columns().At(i)))
            return view->Columns().At(i);
    }
    return nullptr;
}
} // namespace

TSchemaColumn *FindColumnByClass(const TSchemaView *view, TFieldClass fieldClass)
{
    // Without this check fcNone would match the first column that has no field class. The entity
    // and lookup searches below guard their none values for the same reason.
    if (fieldClass == fcNone)
        return nullptr;
    return FirstColumn(view, [&](const TSchemaColumn *c) { return GetColumnFieldClass(c) == fieldClass; });
}

TSchemaColumn *FindColumnByEntityClass(const TSchemaView *view, TEntity entity, TFieldClass fieldClass)
{
    if (fieldClass == fcNone)
        return nullptr;
    return FirstColumn(view, [&](const TSchemaColumn *c) {
        // Compares the entity of the field's own table, so equal classes from joined tables are
        // told apart.
        return c->FieldClass() && c->Field() && TableEntity(c->Field()->Table()) == entity &&
               GetColumnFieldClass(c) == fieldClass;
    });
}

TSchemaColumn *FindForeignColumn(const TSchemaView *view, TEntity entity)
{
    if (entity == eNone)
        return nullptr;
    return FirstColumn(view, [&](const TSchemaColumn *c) { return GetForeignEntity(c) == entity; });
}

TSchemaColumn *FindLookupColumn(const TSchemaView *view, TLookupType lookupType)
{
    if (lookupType == lutNone)
        return nullptr;
    return FirstColumn(view, [&](const TSchemaColumn *c) { return GetColumnLookup(c) == lookupType; });
}

int GetEntityImage(const TSchemaView *view)
{
    // A null view gives eNone, hence entry 0 and picture -1.
    return Pictures[std::size_t(GetViewEntity(view))].Entity;
}

int GetCategoryImage(const TSchemaView *view)
{
    return Pictures[std::size_t(GetViewEntity(view))].Category;
}

QString GetIdentName(TEntity entity, long long idNr, const QString &text, TSensorInfo &sensors)
{
    // Box and sensor names take 16-bit numbers, so 65535 still passes and 65536 throws. The check
    // comes before the switch and so also holds for entities that merely return text.
    if (idNr < 0 || idNr > 65535)
        throw ERangeError();
    switch (entity) {
    case eBox:
        return IdNrToBoxName(uint16_t(idNr));
    case eSensor:
        return sensors.Name(uint16_t(idNr));
    default:
        return text;
    }
}

TSelectPath::TSelectPath() = default;

void TSelectPath::Clear()
{
    FItems.fill(0);
    Entity = eNone;
    FCanSelect = true;
}

// Describes the selected entry only; the numbers in FItems stay as they are.
void TSelectPath::SetSelection(TEntity entity, bool hasChilds, bool canSelect, const QString &name)
{
    Entity = entity;
    FHasChilds = hasChilds;
    FCanSelect = canSelect;
    FName = name;
}

void TSelectPath::Assign(const TSelectPath &other)
{
    FItems = other.FItems;
    Entity = other.Entity;
    FCanSelect = other.FCanSelect;
    FName = other.FName;
}
