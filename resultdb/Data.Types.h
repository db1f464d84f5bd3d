#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "measurement/Data.Enums.h"
#include "schema/Schema.Schema.h"

#include <QString>

#include <array>
#include <functional>

class TSensorInfo;

// The result database's schema seen through its domain enumerations: entity k is the table (and table
// view) at position k-1, field class k the class at position k-1, lookup type k the lookup at position
// k-1. The accessors answer nullptr, an empty text or the none value for what is missing; a position
// beyond the end of a list raises ERangeError. Main thread only.

// nullptr for 0, else the native view at position viewId-1.
TSchemaView *GetSchemaView(const TSchema *schema, int viewId);
// The view's Pos + 1; 0 for none.
int GetViewId(const TSchemaView *view);
TSchemaView *GetEntityView(const TSchema *schema, TEntity entity);
TSchemaView *GetLookupView(const TSchema *schema, TLookupType lookupType);
// nullptr for eNone, else the table at position entity-1.
TSchemaTable *GetEntityTable(const TSchema *schema, TEntity entity);
QString GetEntityTableName(const TSchema *schema, TEntity entity);
// lutNone has no lookup and raises ERangeError too.
TSchemaLookup *GetSchemaLookup(const TSchema *schema, TLookupType lookupType);
TFieldClass GetFieldClass(const TSchemaField *field);
// A native or generic view: the entity of its unique table; a table view: its own; a lookup view: eNone.
TEntity GetViewEntity(const TSchemaView *view);
TFieldClass GetColumnFieldClass(const TSchemaColumn *column);
TLookupType GetColumnLookup(const TSchemaColumn *column);
// The entity of the table of the column's field (eNone for lookup tables).
TEntity GetColumnEntity(const TSchemaColumn *column);
// The entity the foreign key of the column's field points to (eNone for lookup tables).
TEntity GetForeignEntity(const TSchemaColumn *column);
// The first column (in list order) that matches; nullptr for the none values and when none does.
TSchemaColumn *FindColumnByClass(const TSchemaView *view, TFieldClass fieldClass);
TSchemaColumn *FindColumnByEntityClass(const TSchemaView *view, TEntity entity, TFieldClass fieldClass);
TSchemaColumn *FindForeignColumn(const TSchemaView *view, TEntity entity);
TSchemaColumn *FindLookupColumn(const TSchemaView *view, TLookupType lookupType);
// Indices into the image list of the database windows for the view's entity and its category node.
int GetEntityImage(const TSchemaView *view);
int GetCategoryImage(const TSchemaView *view);
// The display name of a device number: the box model for eBox, the sensor assembly from sensors for
// eSensor, text for any other entity. idNr is a 16-bit number (ERangeError beyond).
QString GetIdentName(TEntity entity, long long idNr, const QString &text, TSensorInfo &sensors);

// Answers whether the record of that id has dependent data.
using TOnDataNotEmpty = std::function<bool(int id)>;

// The selected record id of each entity, carried through the database windows.
class TSelectPath : public TNoRefCountIntObject
{
public:
    TSelectPath();

    int Items(TEntity entity) const { return FItems[std::size_t(entity)]; }
    void SetItems(TEntity entity, int id) { FItems[std::size_t(entity)] = id; }
    TEntity Entity = eNone;
    int ID() const { return Items(Entity); }
    const QString &Name() const { return FName; }
    bool CanSelect() const { return FCanSelect; }
    bool HasChilds() const { return FHasChilds; }
    // Set by the window that owns the path; its users treat an unassigned one as true.
    TOnDataNotEmpty OnDataNotEmpty;

    // Every id 0, eNone, selectable; name and children flag stay.
    void Clear();
    // The ids stay.
    void SetSelection(TEntity entity, bool hasChilds, bool canSelect, const QString &name);
    // The ids, entity, selectability and name of other; the children flag and the event stay.
    void Assign(const TSelectPath &other);

private:
    std::array<int, std::size_t(eProps) + 1> FItems{};
    QString FName;
    bool FCanSelect = true;
    bool FHasChilds = false;
};
