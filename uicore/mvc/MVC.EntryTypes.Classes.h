#pragma once

#include "uicore/mvc/MVC.EntryTypes.h"

// The entry type of each kind of edit. TEntryType::Add picks the class from the edit type:
// etNone TErrorType; etPosition, etPrimary, etInteger TIntType; etString, etMemo, etDisplay TTextType;
// etPath, etPictFile TPathType; etRichtext TRichType; etBool TBoolType; etDouble TRealType; etHex THexType;
// etDate TDateType; etTime TTimeType; etDateTime TDatTimType; etBinary TBinaryType; etList TListType;
// etHistory THistType; etCheckList TCheckType; etPicture TPictType.
//
// Display texts (ValueToText gets the view value, never Null) follow the type's FormatStr when it has one.

// The value as text.
class TTextType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// A file path with a button that lets the agent choose another one (SelectPath).
class TPathType : public TTextType
{
public:
    using TTextType::TTextType;
    int ImageIndex(const QVariant &value) override;
    // The button's picture for the states 0, 1, 2 (normal, hot, pressed); for a text the normal one.
    QString ImageName(const QVariant &value) override;
    bool SetByClick(TEntry *entry, int click) override;
};

// RTF shown as one line of plain text.
class TRichType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// An integer with the type's physical unit after it.
class TIntType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// A real number: three significant digits, or Precision digits with at most nine decimals; then the unit.
class TRealType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// At least eight upper-case hexadecimal digits.
class THexType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// Bytes as "01, AB, FF"; at most the first 100.
class TBinaryType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// Date, time or both in the user's locale.
class TDateType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

class TTimeType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

class TDatTimType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// A picture, shown as its caption in angle brackets (or FormatStr with the caption); the value is not
// shown.
class TPictType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    QString ValueToText(const QVariant &value) override;
};

// A field whose edit type is unknown: always missing, always "Spalte oder Datentyp für "<Name>" unbekannt",
// in dark red.
class TErrorType : public TEntryType
{
public:
    TErrorType(TEntryTypeSet *typeSet, const TTypeParam &params);
    bool IsMissing(const QVariant &value) override;
    QString ValueToText(const QVariant &value) override;
    QString EmptyText() override;
};

// A value chosen from a list. The stored value is an id of the view strings (the ids are the positions
// when the strings have none); the edit value is an index into the edit choices, the view value an index
// into the view strings.
class TSetType : public TEntryType
{
public:
    using TEntryType::TEntryType;
    bool CanEdit(TEntry *entry) override;
    bool IsMissing(const QVariant &value) override;
    QString ValueToText(const QVariant &value) override;
    QString EmptyText() override;
    void EditToData(QVariant &value) override;
    void DataToEdit(QVariant &value) override;
    void DataToView(QVariant &value) override;
    bool GetDefault(QVariant &value) override;
    void SetEditStrings(QStringList *items) override;
    virtual bool HasChoices();

    // The edit choices, filled by OnEditList, or else (when empty) with the active view strings.
    TIdentStrings &GetEditList();

protected:
    // The text at index of the value list, EmptyText outside it.
    QString ItemText(qint64 index);

private:
    // The strings through which edit indexes and ids are translated.
    TIdentStrings &IdStrings();
};

// "Nein" / "Ja", or the first two texts of the value list.
class TBoolType : public TSetType
{
public:
    using TSetType::TSetType;
    QString ValueToText(const QVariant &value) override;
    void EditToData(QVariant &value) override;
    void SetEditStrings(QStringList *items) override;
    bool SetByClick(TEntry *entry, int click) override;
    int ImageIndex(const QVariant &value) override;
    QString ImageName(const QVariant &value) override;

private:
    void EnsureNoYes();
};

// A choice list that is editable only while it offers choices.
class TListType : public TSetType
{
public:
    using TSetType::TSetType;
    bool HasChoices() override;
    int ImageIndex(const QVariant &value) override;
    QString ImageName(const QVariant &value) override;
};

// Earlier values as choices.
class THistType : public TSetType
{
public:
    using TSetType::TSetType;
};

// A list of Booleans indexed like the value list, shown as the texts of the checked items.
class TCheckType : public TSetType
{
public:
    using TSetType::TSetType;
    QString ValueToText(const QVariant &value) override;
};
