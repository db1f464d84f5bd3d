#pragma once

#include "uicore/mvc/MVC.EntryTypes.h"

class TSchemaColumn;
class TSchemaParameter;
class TSchemaView;

// The parameters of list entry types taken from schema objects: a column's edit kind, captions and
// number format, the fixed rows that describe a database connection, the source and entity rows of a
// view, and the entry of a query parameter.
class TSchemaListUtils
{
public:
    TSchemaListUtils() = delete;

    // The primary key is etPrimary; otherwise by field type (etNone for types without an edit).
    static TEditType GetEditType(const TSchemaColumn *column);
    // A text type of that id and group with the default colours.
    static TTypeParam InitParameter(int typeID, TGroupIndex group);
    // The column's field class as type id, its field name, edit kind, default, texts and number format.
    static TTypeParam GetParameter(const TSchemaColumn *column, TGroupIndex group);

    // Text rows of a database connection with fixed names and texts.
    static TEntryType *AddDbNameType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group);
    static TEntryType *AddDatabaseType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group);
    static TEntryType *AddSourceType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group);
    static TEntryType *AddCatalogType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group);
    static TEntryType *AddDbmsNameType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group);
    static TEntryType *AddDbmsVersType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group);
    // The row naming the view a record comes from ("Datenquelle"), and the row of its entity ("Entität").
    static TEntryType *AddSourceType(TEntryTypeSet &typeSet, const TSchemaView *view, TGroupIndex group);
    static TEntryType *AddEntityType(TEntryTypeSet &typeSet, const TSchemaView *view, TGroupIndex group);

    // The entry of a query parameter: named "p" + its name, captioned with its name, its edit kind by
    // its data type; a Boolean one defaults to true, an integer one to 1.
    static TTypeParam GetSchemaParam(const TSchemaParameter *parameter);
};
