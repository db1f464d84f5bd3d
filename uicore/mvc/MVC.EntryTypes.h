#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/ClassesX.IdentStrings.h"
#include "foundation/base/ClassesX.SchemaFieldClass.h"
#include "foundation/base/Global.h"
#include "foundation/physics/Physics.h"
#include "uicore/dialogs/Messaging.Types.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Entry types: what the model-view framework knows of one field (one column) of the records it shows:
// its name in the data set, caption, kind of edit, default, format, colours, icons and value list, and
// the conversions between the stored value, the value an editor works with (edit value), the value a
// view shows (view value) and the display text. There is one class per kind of edit
// (MVC.EntryTypes.Classes). Types are grouped per entity in a type set; type sets are registered in a
// type base that agents and collections share. Everything here is used on the main thread.

class IDataSet;
class TEntry;
class TEntryList;
class TEntryTypeSet;

// The kind of edit; selects the class of a type. Edit types below etString are never editable.
MORV_ENUM(TEditType, etNone, etPosition, etPrimary, etString, etMemo, etPath, etRichtext, etBool, etInteger,
          etDouble, etHex, etDate, etTime, etDateTime, etBinary, etList, etHistory, etCheckList, etPicture,
          etPictFile, etDisplay);
// How a view paints a cell.
MORV_ENUM(TPaintType, ptText, ptIcon, ptTextIcon, ptGraph, ptLevel);
// loUseSingle: a single choice is the default; loWarnEmpty / loErrEmpty: an empty value of a list without
// choices is flagged as warning / error; loAllowNull: editors offer an empty choice.
MORV_ENUM(TListOption, loUseSingle, loWarnEmpty, loErrEmpty, loAllowNull);
using TListOptions = TEnumSetOf<TListOption>;
// The pictures of path buttons and check boxes; their texts without "icon" are the image names.
MORV_ENUM(TListIcon, iconBroken, iconEllipse, iconEllipse_Hot, iconEllipse_Press, iconUnchecked, iconChecked);
using TListIconStrings = TEnumStrings<TListIcon, TEnumFilterPrefix>;

// Rights group of a type (0 to 7): collections allow showing, reading, writing and editing per group.
using TGroupIndex = int;

// The parameters a type is built from. The defaults are the "empty" parameters: every field empty or
// zero, no icon.
struct TTypeParam
{
    QString Name;
    int TypeID = 0;
    int DataType = 0;
    TSchemaStdFieldClass FieldClass = sfcNone;
    TEditType EditType = etNone;
    // Unassigned becomes Null when the type is created.
    QVariant Default;
    QString FormatStr;
    QString Caption;
    QString CaptPlu;
    QString Hint;
    QString Help;
    TGender Gender = genNEU;
    QColor Color;
    // Left invalid, it becomes red when the type is created.
    QColor ErrorColor;
    QColor WarningColor;
    TPaintType PaintType = ptText;
    int ColWidth = 0;
    // Significant digits of real values; 0 or less: the default format.
    int Precision = 0;
    TPhysUnit PhysUnit = pu_Kein;
    TPrefix Prefix = pfNone;
    float Minimum = 0;
    float Maximum = 0;
    int IconIndex = -1;
    QString IconName;
    TGroupIndex Group = 0;
    // A Null value is an error.
    bool Mandatory = false;
    // A Null value that cannot be edited is dropped from single-record lists.
    bool Optional = false;
    // A value the data set does not deliver is dropped from single-record lists.
    bool HideEmpty = false;
    QStringList ValueList;
    TListOptions ListOptions;
};

// The colours InitParams gives a new type.
QColor WindowTextColor();
QColor ErrorTextColor();
QColor WarningTextColor();

class TEntryType
{
public:
    using TOnDisplay = std::function<QString(TEntry *entry, const QVariant &value)>;
    using TOnValue = std::function<void(TEntry *entry)>;
    using TOnValueList = std::function<void(TIdentStrings &valueStrings)>;
    using TOnEditList = std::function<void(TEntryType *entryType, TIdentStrings &editList)>;
    using TOnCanShow = std::function<bool(TEntryType *entryType)>;
    using TOnCanEdit = std::function<bool(TEntry *entry)>;
    // A positive code is an error, a negative one a warning.
    using TOnValidate = std::function<void(TEntry *entry, int &code)>;
    using TOnCaption = std::function<QString(TEntryType *entryType, TEntryList *entryList)>;
    using TOnColor = std::function<QColor(TEntryType *entryType, TEntryList *entryList)>;

    // Creates the class of params.EditType and appends it to the set, which owns it.
    static TEntryType *Add(TEntryTypeSet &typeSet, const TTypeParam &params);
    // A type with refType's parameters whose value list and edit strings are refType's (shared, not
    // owned); refType must outlive it (both normally live in one type base).
    static TEntryType *Add(TEntryTypeSet &typeSet, TEntryType &refType);

    TEntryType(TEntryTypeSet *typeSet, const TTypeParam &params);
    virtual ~TEntryType();
    TEntryType(const TEntryType &) = delete;
    TEntryType &operator=(const TEntryType &) = delete;

    TOnDisplay OnDisplayValue;
    TOnValue OnChanged;
    TOnValueList OnValueList;
    TOnEditList OnEditList;
    TOnCanShow OnCanShow;
    TOnCanEdit OnCanEdit;
    TOnValidate OnValidate;
    TOnCaption OnCaption;
    TOnColor OnColor;

    const TTypeParam &Params() const { return FParams; }
    const QString &Name() const { return FParams.Name; }
    int TypeID() const { return FParams.TypeID; }
    int DataType() const { return FParams.DataType; }
    TSchemaStdFieldClass FieldClass() const { return FParams.FieldClass; }
    TEditType EditType() const { return FParams.EditType; }
    const QVariant &Default() const { return FParams.Default; }
    const QString &Caption() const { return FParams.Caption; }
    const QString &FormatStr() const { return FParams.FormatStr; }
    const QString &CaptPlu() const { return FParams.CaptPlu; }
    const QString &Hint() const { return FParams.Hint; }
    const QString &Help() const { return FParams.Help; }
    TGender Gender() const { return FParams.Gender; }
    const QColor &Color() const { return FParams.Color; }
    const QColor &ErrorColor() const { return FParams.ErrorColor; }
    const QColor &WarningColor() const { return FParams.WarningColor; }
    TPaintType PaintType() const { return FParams.PaintType; }
    int ColWidth() const { return FParams.ColWidth; }
    int Precision() const { return FParams.Precision; }
    TPhysUnit PhysUnit() const { return FParams.PhysUnit; }
    TPrefix Prefix() const { return FParams.Prefix; }
    float Minimum() const { return FParams.Minimum; }
    float Maximum() const { return FParams.Maximum; }
    int IconIndex() const { return FParams.IconIndex; }
    const QString &IconName() const { return FParams.IconName; }
    bool Mandatory() const { return FParams.Mandatory; }
    bool Optional() const { return FParams.Optional; }
    bool HideEmpty() const { return FParams.HideEmpty; }
    TListOptions ListOptions() const { return FParams.ListOptions; }
    TGroupIndex Group() const { return FParams.Group; }
    void SetGroup(TGroupIndex value) { FParams.Group = value; }

    // The texts of the value list; a type added with a reference type shows that type's list.
    const QStringList &ValueList() const;
    void SetValueList(const QStringList &value);
    // A list was refilled: links and editors rebuild their choices and clear the mark.
    bool ListChanged() const { return FListChanged; }
    void SetListChanged(bool value) { FListChanged = value; }

    TEntryTypeSet *TypeSet() const { return FTypeSet; }
    int Index() const { return FIndex; }
    // Position of this type's entry in every entry list of the type set, -1 when it is not shown.
    int EntryIndex() const { return FEntryIndex; }
    void SetEntryIndex(int value) { FEntryIndex = value; }
    TEntryType *RefType() const { return FRefType; }

    // The view strings (the value list with an id and an active mark per text), filled by OnValueList on
    // every call when that is assigned.
    TIdentStrings &GetValueStrings();
    void SetValueStrings(const TOnValueList &setStrings);
    void SetValueArray(const QStringList &texts);
    // The captions of the data set's records, with their locations as ids and their active flags.
    void SetValueSet(IDataSet &dataSet);
    // The choices an editor offers, with ids.
    TIdentStrings &GetEditStrings();
    // Caption and location of every active record of the data set as edit choices.
    void SetEditSet(IDataSet &dataSet);

    bool IsShown();
    // "Keins vorhanden", "Keiner vorhanden" or "Keine vorhanden" after the caption's gender.
    QString NoneText() const;

    virtual bool CanEdit(TEntry *entry);
    virtual bool IsMissing(const QVariant &value);
    // The display text of a view value that is not Null.
    virtual QString ValueToText(const QVariant &value) = 0;
    virtual QString EmptyText();
    // Editor value to stored value.
    virtual void EditToData(QVariant &value);
    virtual void DataToEdit(QVariant &value);
    virtual void DataToView(QVariant &value);
    // Copies the default into value and answers true when there is one.
    virtual bool GetDefault(QVariant &value);
    // Fills items with the editor's choices; nothing for types without choices.
    virtual void SetEditStrings(QStringList *items);
    virtual int ImageIndex(const QVariant &value);
    virtual QString ImageName(const QVariant &value);
    // A click on a cell changes the entry (check boxes, path buttons); answers whether it did.
    virtual bool SetByClick(TEntry *entry, int click);

protected:
    // The view strings without firing OnValueList.
    TIdentStrings &ViewStrings();
    bool HasEditStrings() const;
    void SetColor(const QColor &color) { FParams.Color = color; }

private:
    TEntryTypeSet *FTypeSet;
    int FIndex = -1;
    bool FListChanged = false;
    TTypeParam FParams;
    TEntryType *FRefType = nullptr;
    int FEntryIndex = -1;
    std::unique_ptr<TIdentStrings> FViewStrings;
    std::unique_ptr<TIdentStrings> FEditStrings;
};

// The types of one entity, in definition order, with the singular and plural noun of its records.
class TEntryTypeSet
{
public:
    // Caption "Datensatz", plural "Datensätze".
    TEntryTypeSet(const QString &name, int entity);
    TEntryTypeSet(const QString &name, const QString &caption, const QString &plural, int entity);
    TEntryTypeSet(const TEntryTypeSet &) = delete;
    TEntryTypeSet &operator=(const TEntryTypeSet &) = delete;

    const QString &Name() const { return FName; }
    int Entity() const { return FEntity; }
    const QString &Caption() const { return FCaption; }
    const QString &Plural() const { return FPlural; }
    const std::vector<std::unique_ptr<TEntryType>> &Types() const { return FTypes; }
    int Count() const { return int(FTypes.size()); }
    TEntryType *Type(int index) const { return FTypes[size_t(index)].get(); }

    // The plural for quSel and quAll, else the caption.
    QString DataSetName(TQuant quant) const;
    // The type of that name (the first one); the name index is built on the first call from the types
    // present then, so types added later are not found. nullptr when there is none.
    TEntryType *FindType(const QString &name);

    // Appends a type (TEntryType::Add does); answers its index.
    int AddType(std::unique_ptr<TEntryType> type);

private:
    QString FName;
    int FEntity;
    std::vector<std::unique_ptr<TEntryType>> FTypes;
    std::optional<QHash<QString, TEntryType *>> FHashes;
    QString FCaption;
    QString FPlural;
};

// The type sets that agents and collections share, found by entity or by name (the first set of an
// entity or name wins).
class TEntryTypeBase
{
public:
    TEntryTypeBase() = default;
    TEntryTypeBase(const TEntryTypeBase &) = delete;
    TEntryTypeBase &operator=(const TEntryTypeBase &) = delete;

    TEntryTypeSet *Add(std::unique_ptr<TEntryTypeSet> typeSet);
    // nullptr when there is none.
    TEntryTypeSet *FindSet(int entity) const;
    TEntryTypeSet *FindSet(const QString &name) const;
    // The first set; an empty base raises EListError.
    TEntryTypeSet *First() const;
    const std::vector<std::unique_ptr<TEntryTypeSet>> &Sets() const { return FBaseList; }

private:
    std::vector<std::unique_ptr<TEntryTypeSet>> FBaseList;
    QHash<int, TEntryTypeSet *> FEntityHash;
    QHash<QString, TEntryTypeSet *> FNameHash;
};
