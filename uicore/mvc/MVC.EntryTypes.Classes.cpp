/*
 * Turns stored values into what editors and views need for each kind of edit, and supplies
 * pictures and click behaviour. TEntryType::Add picks the class from a table indexed by the edit
 * type and hands the new object to its type set. Simple types only format their value, while
 * TSetType and its subclasses translate ids and indexes through the view and edit strings kept by
 * the base class. For these, DataToView must run before ValueToText, because a number is then read
 * as an index into the value list.
 */
#include "uicore/mvc/MVC.EntryTypes.Classes.h"

#include "richtext/RtfPlainText.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/MVC.Types.h"

#include "foundation/base/NumberFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <array>
#include <limits>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("MVC.EntryTypes", text);
}

// Gives every class a creator of one signature, so that its address fits into the TypeClasses
// table.
template <class C>
std::unique_ptr<TEntryType> Make(TEntryTypeSet *typeSet, const TTypeParam &params)
{
    return std::make_unique<C>(typeSet, params);
}

// The index of a stored id in strings, -1 when it is not there. The lists keep 32-bit ids: an id
// beyond them is in none, rather than cut to one that is.
int IndexOfId(const TIdentStrings &strings, qint64 id)
{
    // Cut to 32 bits, the id 4294967297 would become 1 and match the text with id 1.
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return -1;
    return strings.GetIndex(std::int32_t(id));
}

using TMaker = std::unique_ptr<TEntryType> (*)(TEntryTypeSet *, const TTypeParam &);

// The class of each edit type, in the order of TEditType.
constexpr std::array<TMaker, 21> TypeClasses = {
    Make<TErrorType>, Make<TIntType>,  Make<TIntType>,   Make<TTextType>,   Make<TTextType>,
    Make<TPathType>,  Make<TRichType>, Make<TBoolType>,  Make<TIntType>,    Make<TRealType>,
    Make<THexType>,   Make<TDateType>, Make<TTimeType>,  Make<TDatTimType>, Make<TBinaryType>,
    Make<TListType>,  Make<THistType>, Make<TCheckType>, Make<TPictType>,   Make<TPathType>,
    Make<TTextType>};
// A new edit type without a table row stops the build, but rows in the wrong order do not: they
// must be kept in step with TEditType by hand.
static_assert(TypeClasses.size() == size_t(TEnumInfo<TEditType>::DeclaredCount));

QString WithUnit(const TEntryType &type, const QString &text)
{
    if (type.PhysUnit() == pu_Kein)
        return text;
    return text + u' ' + PhysSymbol(type.Prefix(), type.PhysUnit());
}

QString DateTimeText(const QVariant &value, const QString &format, bool withDate, bool withTime)
{
    const QDateTime stamp = value.toDateTime();
    // A variant holding only a QTime does not convert to a QDateTime, so pure dates and times are
    // read by their own type and anything else through stamp.
    const QDate date = value.metaType() == QMetaType::fromType<QDate>() ? value.toDate() : stamp.date();
    const QTime time = value.metaType() == QMetaType::fromType<QTime>() ? value.toTime() : stamp.time();
    // With a format, the format alone decides which parts appear; withDate and withTime count only
    // without one.
    if (!format.isEmpty()) {
        if (value.metaType() == QMetaType::fromType<QTime>())
            return time.toString(format);
        if (value.metaType() == QMetaType::fromType<QDate>())
            return date.toString(format);
        return stamp.toString(format);
    }
    const QLocale locale;
    QStringList parts;
    if (withDate)
        parts << locale.toString(date, QLocale::ShortFormat);
    if (withTime)
        parts << locale.toString(time, QLocale::ShortFormat);
    return parts.join(u' ');
}

} // namespace

TEntryType *TEntryType::Add(TEntryTypeSet &typeSet, const TTypeParam &params)
{
    // Compared as a plain number, since the field may hold a value outside the enumeration: -1 or
    // 21 gives a TErrorType instead of reading past the table.
    const int editType = params.EditType;
    const TMaker make = editType >= 0 && editType < int(TypeClasses.size()) ? TypeClasses[size_t(editType)]
                                                                            : Make<TErrorType>;
    std::unique_ptr<TEntryType> type = make(&typeSet, params);
    TEntryType *added = type.get();
    // The raw pointer is taken first because the move empties type. FIndex becomes the position in
    // the set's list.
    added->FIndex = typeSet.AddType(std::move(type));
    return added;
}

QString TTextType::ValueToText(const QVariant &value)
{
    const QString text = value.toString();
    return FormatStr().isEmpty() ? text : FormatValue(FormatStr(), text);
}

int TPathType::ImageIndex(const QVariant &)
{
    // 1 is the position of iconEllipse in TListIcon, the same picture ImageName falls back to. An
    // IconIndex of 0 counts as set.
    return IconIndex() < 0 ? 1 : IconIndex();
}

QString TPathType::ImageName(const QVariant &value)
{
    const QString base = IconName().isEmpty() ? TListIconStrings::AsString(iconEllipse) : IconName();
    if (!VarIsNumeric(value))
        return base;
    switch (VarToInt(value)) {
    case 0:
        return base;
    case 1:
        return base + QStringLiteral("_Hot");
    case 2:
        return base + QStringLiteral("_Press");
    // Other numbers name no picture.
    default:
        return {};
    }
}

bool TPathType::SetByClick(TEntry *entry, int)
{
    QString fileName = VarIsNullOrEmpty(entry->Value()) ? QString() : entry->Value().toString();
    TBaseAgent *agent = entry->Entries()->Agent();
    // The dialog starts from the current path, or from an empty text for Null. Without an agent,
    // or when it answers false, the entry keeps its value and the click counts as not handled.
    const bool chosen = agent && agent->SelectPath(entry, fileName);
    if (chosen)
        entry->SetValue(fileName);
    return chosen;
}

QString TRichType::ValueToText(const QVariant &value)
{
    return RtfToPlainText(value.toString());
}

QString TIntType::ValueToText(const QVariant &value)
{
    const QString text = FormatStr().isEmpty() ? value.toString() : FormatValue(FormatStr(), VarToInt(value));
    return WithUnit(*this, text);
}

QString TRealType::ValueToText(const QVariant &value)
{
    const double number = value.toDouble();
    QString text;
    // A format string wins over Precision, and Precision over the default format. The unit is
    // added in all three cases.
    if (!FormatStr().isEmpty())
        text = FormatValue(FormatStr(), number);
    else if (Precision() <= 0)
        text = FormatValue(QStringLiteral("%.3g"), number);
    else
        text = FloatToStrPrec(Precision(), 9, number);
    return WithUnit(*this, text);
}

QString THexType::ValueToText(const QVariant &value)
{
    const qint64 number = VarToInt(value);
    if (!FormatStr().isEmpty())
        return FormatValue(FormatStr(), number);
    // The unsigned cast shows negative numbers in two's complement: 255 gives 000000FF, -1 gives
    // sixteen F. Padding never shortens longer numbers.
    return QString::number(quint64(number), 16).toUpper().rightJustified(8, u'0');
}

QString TBinaryType::ValueToText(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray().left(100);
    QStringList parts;
    // Where char is signed, bytes from 0x80 up would turn negative without the cast to quint8.
    for (const char byte : bytes)
        parts << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QStringLiteral(", "));
}

QString TDateType::ValueToText(const QVariant &value)
{
    return DateTimeText(value, FormatStr(), true, false);
}

QString TTimeType::ValueToText(const QVariant &value)
{
    return DateTimeText(value, FormatStr(), false, true);
}

QString TDatTimType::ValueToText(const QVariant &value)
{
    return DateTimeText(value, FormatStr(), true, true);
}

QString TPictType::ValueToText(const QVariant &)
{
    return FormatValue(FormatStr().isEmpty() ? QStringLiteral("<%s>") : FormatStr(), Caption());
}

TErrorType::TErrorType(TEntryTypeSet *typeSet, const TTypeParam &params) : TEntryType(typeSet, params)
{
    // Runs after the base constructor has copied the parameters, so it replaces any colour given
    // there.
    SetColor(QColor(0x80, 0, 0));
}

bool TErrorType::IsMissing(const QVariant &)
{
    return true;
}

QString TErrorType::ValueToText(const QVariant &)
{
    return Tr("Spalte oder Datentyp für \"%1\" unbekannt").arg(Name());
}

QString TErrorType::EmptyText()
{
    return ValueToText(QVariant());
}

bool TSetType::CanEdit(TEntry *entry)
{
    // The base check comes first, so a type that is not editable anyway does not have its choices
    // filled by HasChoices.
    return TEntryType::CanEdit(entry) && HasChoices();
}

bool TSetType::HasChoices()
{
    // With this answer IsMissing stays false whatever the list options are; they take effect in a
    // subclass that overrides it, such as TListType.
    return true;
}

bool TSetType::IsMissing(const QVariant &value)
{
    // HasChoices is asked last because it can refill the edit list; a value that is not Null never
    // gets that far.
    const TListOptions options = ListOptions();
    return (options.contains(loWarnEmpty) || options.contains(loErrEmpty)) && VarIsNull(value) &&
           !HasChoices();
}

QString TSetType::EmptyText()
{
    return IsMissing(VarNull()) ? NoneText() : QString();
}

QString TSetType::ItemText(qint64 index)
{
    // An index of -1, which DataToView gives for an unknown id, ends in EmptyText.
    const QStringList &texts = ValueList();
    return index >= 0 && index < texts.size() ? texts[qsizetype(index)] : EmptyText();
}

QString TSetType::ValueToText(const QVariant &value)
{
    // A text is shown as it stands and never taken for an index, not even "3".
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return ItemText(VarToInt(value));
}

TIdentStrings &TSetType::GetEditList()
{
    // OnEditList runs on every call and marks the list as changed. Without it the active view
    // strings are copied only while the edit list is empty, so later changes of the view strings
    // show up only after it has been cleared, as SetValueSet does.
    TIdentStrings &editList = GetEditStrings();
    if (OnEditList) {
        OnEditList(this, editList);
        SetListChanged(true);
    } else if (editList.Count() == 0) {
        editList.ActiveAssign(GetValueStrings());
    }
    return editList;
}

TIdentStrings &TSetType::IdStrings()
{
    // Fires OnValueList even when the edit strings then supply the ids.
    TIdentStrings &viewStrings = GetValueStrings();
    if (HasEditStrings() && GetEditStrings().HasIDs())
        return GetEditStrings();
    return viewStrings;
}

void TSetType::EditToData(QVariant &value)
{
    // With the ids 10 and 20, index 1 becomes 20 and -1 (nothing chosen) becomes Null. A value
    // that is not numeric, such as typed text, is kept.
    TIdentStrings &strings = IdStrings();
    if (!VarIsNumeric(value))
        return;
    const qint64 index = VarToInt(value);
    value = index < 0 ? VarNull() : QVariant(strings.GetId(int(index)));
}

void TSetType::DataToEdit(QVariant &value)
{
    // The reverse of EditToData: with the ids 10 and 20, 20 becomes 1 and an unknown id becomes
    // -1.
    TIdentStrings &strings = IdStrings();
    if (VarIsNumeric(value))
        value = IndexOfId(strings, VarToInt(value));
}

void TSetType::DataToView(QVariant &value)
{
    // Uses ViewStrings, so showing a value does not fire OnValueList, and never the edit strings,
    // because ItemText applies the index to the value list.
    if (VarIsNumeric(value))
        value = IndexOfId(ViewStrings(), VarToInt(value));
}

bool TSetType::GetDefault(QVariant &value)
{
    // A single choice wins over the default of the parameters; with none or several, that default
    // applies.
    if (ListOptions().contains(loUseSingle)) {
        const TIdentStrings &choices = GetEditList();
        if (choices.Count() == 1) {
            value = choices.GetId(0);
            return true;
        }
    }
    return TEntryType::GetDefault(value);
}

void TSetType::SetEditStrings(QStringList *items)
{
    if (items)
        *items = GetEditList().Strings();
}

void TBoolType::EnsureNoYes()
{
    // Guarantees the two texts that ValueToText indexes. With a reference type both the check and
    // the new texts go to that type's list.
    if (ValueList().size() < 2)
        SetValueArray({Tr("Nein"), Tr("Ja")});
}

QString TBoolType::ValueToText(const QVariant &value)
{
    EnsureNoYes();
    const QString text = ValueList()[value.toBool() ? 1 : 0];
    return FormatStr().isEmpty() ? text : FormatValue(FormatStr(), text);
}

void TBoolType::EditToData(QVariant &value)
{
    // The Boolean itself is stored, not an id, so the lookup of TSetType is bypassed.
    value = value.toBool();
}

void TBoolType::SetEditStrings(QStringList *items)
{
    TSetType::SetEditStrings(items);
    // The two texts are offered only when neither OnEditList nor the view strings gave any choice.
    if (items && items->isEmpty()) {
        EnsureNoYes();
        *items = ValueList();
    }
}

bool TBoolType::SetByClick(TEntry *entry, int click)
{
    // Null counts as false, so the first click on it gives true. A click of 0 or less changes
    // nothing but is still answered with true.
    if (click > 0)
        entry->SetValue(!entry->Value().toBool());
    return true;
}

int TBoolType::ImageIndex(const QVariant &value)
{
    const bool checked = value.toBool();
    if (IconIndex() < 0)
        return checked ? iconChecked : iconUnchecked;
    // Own pictures come in pairs: with IconIndex 7, unchecked is 7 and checked is 8.
    return IconIndex() + (checked ? 1 : 0);
}

QString TBoolType::ImageName(const QVariant &value)
{
    const QString name = TListIconStrings::AsString(value.toBool() ? iconChecked : iconUnchecked);
    return IconName().isEmpty() ? name : IconName() + u'_' + name;
}

bool TListType::HasChoices()
{
    // Goes through GetEditList, so each question may fire OnEditList.
    return GetEditList().Count() > 0;
}

int TListType::ImageIndex(const QVariant &value)
{
    // The value is an offset from the first picture: value 2 with IconIndex 10 gives 12, and
    // without an icon index 2.
    return int(VarToInt(value)) + (IconIndex() > 0 ? IconIndex() : 0);
}

QString TListType::ImageName(const QVariant &value)
{
    // Qt gives no text for an enumeration it knows no names of (an object's property of that type): its
    // value stands as its number.
    const QString text = value.metaType().flags().testFlag(QMetaType::IsEnumeration)
                             ? QString::number(value.toLongLong())
                             : value.toString();
    return (IconName().isEmpty() ? Name() : IconName()) + u'_' + text;
}

QString TCheckType::ValueToText(const QVariant &value)
{
    const QVariantList checks = value.toList();
    const QStringList &texts = ValueList();
    QStringList shown;
    // Checks and texts are paired by position and the surplus of the longer list is ignored: true,
    // false, true over A, B, C gives "A, C".
    for (qsizetype i = 0; i < checks.size() && i < texts.size(); ++i)
        if (checks[i].toBool())
            shown << texts[i];
    return shown.join(QStringLiteral(", "));
}
