/*
 * Carries single fields of the measurement records to and from XML attributes, with the same call
 * serving both directions and FReading choosing between them. Writing formats the value and passes
 * it to Put with a test whether it is worth keeping. Reading fetches the text with Get, converts
 * it into a local or after setting the default, and falls back to that default when a step fails.
 * Device, Result and Channel chain these conversions for a whole element. Box digits are scaled by
 * FStandard, so SetStandard has to run before forces or spring rates are converted in either
 * direction.
 */
#include "measurement/Files.Basic.XML.h"

#include "foundation/base/TextUtils.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// Stands for a missing number where 0 is a genuine measured value or limit.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Comparator names: "eq", "le" ...; read without regard to case.
class TCompFilter : public TEnumFilterPrefixLower
{
public:
    TEnumFindOptions Options() const override { return {efoDefaultEmpty, efoDefaultAny}; }
};
using TCompStrings = TEnumStrings<TComp, TCompFilter>;
using TTestTypeStrings = TEnumStrings<TTestType, TTestTypeFilter>;
using TPointTypeStrings = TEnumStrings<TPointType, TPointTypeFilter>;

// Indexed directly by TProfileForm in Pack, so the order must follow that enumeration; swapping
// two names would make stored files read as another form.
const char *const FormNames[] = {"bin/int16", "bin/base64", "text/csv", "bin/single"};

// Whole numbers of a text split at the given separators; false when a piece is no number in range.
template <std::size_t Count>
bool SplitNumbers(const QString &text, QChar separator, std::array<int, Count> &numbers)
{
    // Empty pieces are kept by the split, so "2024--05" gives three pieces and fails at the empty
    // one instead of passing as a shorter date.
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != static_cast<qsizetype>(Count))
        return false;
    for (std::size_t i = 0; i < Count; ++i) {
        // On failure the pieces before the bad one are already stored, so callers may use the
        // array only after true.
        bool ok = false;
        numbers[i] = parts[static_cast<qsizetype>(i)].toInt(&ok);
        if (!ok || numbers[i] < 0)
            return false;
    }
    return true;
}

// "yyyy-mm-dd" into the fields of a box date; false when it has another shape or a field overflows.
bool ReadBoxDate(const QString &text, std::uint16_t &year, std::uint8_t &month, std::uint8_t &day)
{
    std::array<int, 3> n{};
    // The widths are tested before the casts, since a month of 256 would otherwise wrap to 0. The
    // calendar is not consulted: 2024-13-40 passes here, and Datum leaves that question to
    // DatumToDate.
    if (!SplitNumbers(text, QLatin1Char('-'), n) || !std::in_range<std::uint16_t>(n[0]) ||
        !std::in_range<std::uint8_t>(n[1]) || !std::in_range<std::uint8_t>(n[2]))
        return false;
    // The fields are set only once all three fit, so a refused text leaves the caller's record as
    // it was. Zeit relies on this when it ignores the answer.
    year = static_cast<std::uint16_t>(n[0]);
    month = static_cast<std::uint8_t>(n[1]);
    day = static_cast<std::uint8_t>(n[2]);
    return true;
}

QString BoxDateText(unsigned year, unsigned month, unsigned day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// A value of box digits with four decimals at most: enough to give the digit back in every unit.
QString DigitValueText(double value)
{
    // Four fixed decimals guarantee a decimal point, so stripping zeros cannot reach the whole
    // part: 12.5 goes "12.5000" to "12.5", and 100 goes "100.0000" to "100." to "100". A tiny
    // negative value would end as "-0" and is written as "0".
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

QString TXmlElemFilter::Filter(const QString &identifier) const
{
    // The base class has to strip the prefix first, as only then does the underscore lead the
    // text. No XML element name can begin with "#", so the text entry cannot be mistaken for an
    // element.
    QString text = TEnumFilterPrefix::Filter(identifier);
    if (text.startsWith(QLatin1Char('_')))
        text[0] = QLatin1Char('#');
    return text;
}

TEnumFindOptions TXmlElemFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultAny, efoSkipFirst};
}

TEnumFindOptions TXmlAttrFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultAny, efoSkipFirst};
}

// Only a reference to the attribute handler is kept, so that handler must outlive this object.
TXmlPropertyHandler::TXmlPropertyHandler(TXmlSax::TAttributeHandler &attributes, bool reading)
    : FAttributes(attributes), FReading(reading)
{}

void TXmlPropertyHandler::Put(TXmlAttr name, const QString &text, bool valid)
{
    // The attribute handler takes a changeable text, hence the copy. An empty text is what stands
    // for "not worth writing", so a valid but empty one is treated alike.
    QString value = valid ? text : QString();
    FAttributes.Text(name, value);
}

bool TXmlPropertyHandler::Get(TXmlAttr name, QString &text)
{
    text = FAttributes.Read(name);
    // Exists takes no name, so it must be asked directly after the Read it refers to.
    return FAttributes.Exists();
}

void TXmlPropertyHandler::Richt(TXmlAttr name, std::uint8_t &ordinal, std::uint8_t defaultOrdinal)
{
    WholeNumber(name, ordinal, defaultOrdinal, false);
    // WholeNumber has already replaced a missing number or one too large for a byte. This catches
    // those that fit the byte but are no standard, such as 200.
    if (FReading && ordinal >= richtNil)
        ordinal = defaultOrdinal;
}

void TXmlPropertyHandler::Str64(TXmlAttr name, string64 &value)
{
    QString text = value.ToString();
    FAttributes.Text(name, text);
    if (FReading)
        value = string64(text);
}

void TXmlPropertyHandler::Vers(TXmlAttr name, TBoxVersion &value, const TBoxVersion &defaultValue)
{
    // Ties just the four firmware fields, for comparing as well as assigning. The same record also
    // holds the box id and the protocol version, which Device converts through separate calls.
    const auto firmware = [](auto &v) { return std::tie(v.SoftMajor, v.SoftMinor, v.SoftRev, v.SoftBuild); };
    if (!FReading) {
        // Every field counts: a firmware that differs only before its build must not read back as
        // the default's.
        Put(name, SoftVersionToStr(value), firmware(value) != firmware(defaultValue));
        return;
    }
    TBoxVersion read = value;
    firmware(read) = firmware(defaultValue);
    QString text;
    if (Get(name, text)) {
        try {
            StrToSoftVersion(text, read);
        } catch (const Exception &) {
            // The parser writes straight into the record, so a text that fails halfway must not
            // leave a mix of new and default fields.
            firmware(read) = firmware(defaultValue);
        }
    }
    // Copies back the firmware fields alone; whatever else the record holds stays untouched.
    firmware(value) = firmware(read);
}

void TXmlPropertyHandler::Prot(TXmlAttr name, TBoxVersion &value, const TBoxVersion &defaultValue)
{
    if (!FReading) {
        Put(name, ProtVersionToStr(value),
            value.TelMajor != defaultValue.TelMajor || value.TelMinor != defaultValue.TelMinor);
        return;
    }
    // Unlike Vers this works in the caller's record, so the two protocol fields get their defaults
    // before parsing and again after a failed parse.
    value.TelMajor = defaultValue.TelMajor;
    value.TelMinor = defaultValue.TelMinor;
    QString text;
    if (!Get(name, text))
        return;
    try {
        StrToProtVersion(text, value);
    } catch (const Exception &) {
        value.TelMajor = defaultValue.TelMajor;
        value.TelMinor = defaultValue.TelMinor;
    }
}

void TXmlPropertyHandler::Datum(TXmlAttr name, TDatum &value, const TDatum &defaultValue)
{
    if (!FReading) {
        QDate date;
        Put(name, BoxDateText(value.Jahr, value.Monat, value.Tag),
            !(value == defaultValue) && DatumToDate(value, date));
        return;
    }
    QString text;
    TDatum read;
    QDate date;
    // The tests run in order: attribute present, three numbers that fit, then a real calendar
    // date. A text such as 2024-02-30 gets through the first two and is turned down by the last.
    if (!Get(name, text) || !ReadBoxDate(text, read.Jahr, read.Monat, read.Tag) || !DatumToDate(read, date))
        read = defaultValue;
    value = read;
}

void TXmlPropertyHandler::Zeit(TXmlAttr dateName, TXmlAttr timeName, TZeit &value)
{
    // Lets a time without a year be written by itself, while an entirely zero record writes
    // neither attribute.
    const bool anyTime = value.Stunde != 0 || value.Minute != 0 || value.Sekunde != 0 || value.Ticker != 0;
    if (!FReading) {
        Put(dateName, BoxDateText(value.Jahr, value.Monat, value.Tag), value.Jahr != 0);
        // A measurement in the first hour of a day keeps its time.
        Put(timeName,
            QStringLiteral("%1:%2:%3.%4")
                .arg(value.Stunde, 2, 10, QLatin1Char('0'))
                .arg(value.Minute, 2, 10, QLatin1Char('0'))
                .arg(value.Sekunde, 2, 10, QLatin1Char('0'))
                .arg(value.Ticker * 10, 3, 10, QLatin1Char('0')),
            value.Jahr != 0 || anyTime);
        return;
    }
    // Starts from a fresh record, so nothing of the old time survives. Date and time are read
    // independently: a damaged time still leaves the date in place, and the reverse.
    TZeit read;
    QString text;
    if (Get(dateName, text))
        ReadBoxDate(text, read.Jahr, read.Monat, read.Tag);
    std::array<int, 3> hms{};
    if (Get(timeName, text)) {
        const QStringList parts = text.trimmed().split(QLatin1Char('.'));
        // At most one point is accepted, and each clock field must fit its byte. The split yields
        // at least one piece, so parts[0] exists even for an empty text.
        bool ok = parts.size() <= 2 && SplitNumbers(parts[0], QLatin1Char(':'), hms) && hms[0] <= 255 &&
                  hms[1] <= 255 && hms[2] <= 255;
        int msec = 0;
        // A tick is 10 ms: Ticker 25 is written as ".250" and read back as 250 / 10 = 25. The
        // largest byte, 255, gives 2550, so the bound of 2560 admits four digits and keeps the
        // quotient within the byte.
        if (ok && parts.size() == 2) {
            msec = parts[1].toInt(&ok);
            ok = ok && msec >= 0 && msec < 2560;
        }
        if (ok) {
            read.Stunde = static_cast<std::uint8_t>(hms[0]);
            read.Minute = static_cast<std::uint8_t>(hms[1]);
            read.Sekunde = static_cast<std::uint8_t>(hms[2]);
            read.Ticker = static_cast<std::uint8_t>(msec / 10);
        }
    }
    value = read;
}

void TXmlPropertyHandler::Valid(TXmlAttr name, TValid &value)
{
    if (!FReading) {
        Put(name, value == fGood ? QStringLiteral("true") : QStringLiteral("false"),
            value == fGood || value == fBad);
        return;
    }
    QString text;
    // Only a missing attribute gives fUndef; a text that is present but not true counts as fBad.
    value = !Get(name, text) ? fUndef : TextToBool(text) ? fGood : fBad;
}

void TXmlPropertyHandler::Valid(TXmlAttr name, std::uint8_t &ordinal)
{
    // The stored byte may hold a number that is no rating. It is taken as fUndef, which writes no
    // attribute, and the byte itself changes only when reading.
    TValid value = ordinal == fGood ? fGood : ordinal == fBad ? fBad : fUndef;
    Valid(name, value);
    if (FReading)
        ordinal = static_cast<std::uint8_t>(value);
}

void TXmlPropertyHandler::Index(TXmlAttr name, TMessIndex &value)
{
    if (!FReading) {
        Put(name, MessIndexToStr(value), value.Ident != 0);
        return;
    }
    QString text;
    value = TMessIndex();
    if (!Get(name, text))
        return;
    try {
        value = StrToMessIndex(text.trimmed());
    } catch (const Exception &) {
        value = TMessIndex();
    }
}

void TXmlPropertyHandler::Id(TXmlAttr name, TId &value, const TId &defaultValue)
{
    if (!FReading) {
        Put(name, IdToStr(value, true), !(value == defaultValue));
        return;
    }
    TId read = defaultValue;
    QString text;
    if (Get(name, text)) {
        try {
            StrToId(text.trimmed(), read);
        } catch (const Exception &) {
            // StrToId fills the record in place, so the default is restored in full after a
            // failure.
            read = defaultValue;
        }
    }
    value = read;
}

// The two functions must be inverses of each other for the same standard. Whether to write is
// decided on the digits, not on the converted value, so rounding cannot hide a difference from the
// default.
void TXmlPropertyHandler::Digits(TXmlAttr name, std::int16_t &digits, std::int16_t defaultDigits,
                                 double (*toValue)(std::int16_t, TRichtlinie),
                                 std::int16_t (*toDigits)(TRichtlinie, double))
{
    if (!FReading) {
        Put(name, DigitValueText(toValue(digits, FStandard)), digits != defaultDigits);
        return;
    }
    QString text;
    std::int16_t read = defaultDigits;
    if (Get(name, text)) {
        bool ok = false;
        const double value = QLocale::c().toDouble(text.trimmed(), &ok);
        try {
            // The number parser also accepts texts such as "nan" and "inf", which have no box
            // digit. A conversion that throws for a finite value ends at the default too.
            if (ok && std::isfinite(value))
                read = toDigits(FStandard, value);
        } catch (const Exception &) {
            read = defaultDigits;
        }
    }
    digits = read;
}

void TXmlPropertyHandler::Box(TXmlAttr name, std::int16_t &digits, std::int16_t defaultDigits)
{
    // When a document is read, the guideline element sets the standard before the device and the
    // boxes are reached; earlier calls would convert with richtKein.
    Digits(name, digits, defaultDigits, RawToForce, ForceToRaw);
}

void TXmlPropertyHandler::Stiff(TXmlAttr name, std::int16_t &digits, std::int16_t defaultDigits)
{
    Digits(name, digits, defaultDigits, RawToStiffness, StiffnessToRaw);
}

void TXmlPropertyHandler::Auto(TXmlAttr name, TAuto &value)
{
    if (!FReading) {
        Put(name, TAutoStrings::AsString(value), value != aNone);
        return;
    }
    QString text;
    if (!Get(name, text) || !TAutoStrings::Decode(text.trimmed(), value))
        value = aNone;
}

void TXmlPropertyHandler::Pack(TXmlAttr name, TProfileForm &value)
{
    if (!FReading) {
        // Written even for the commonest form, because the channel's text cannot be interpreted
        // without it. The value indexes the table unchecked and must be one of the four forms.
        Put(name, QString::fromLatin1(FormNames[value]), true);
        return;
    }
    QString text;
    Get(name, text);
    // Set before the search, so a text that matches no name exactly, including its case, keeps
    // this form.
    value = pfText;
    for (int form = pfPacked; form <= pfFloat; ++form)
        if (text == QLatin1String(FormNames[form]))
            value = static_cast<TProfileForm>(form);
}

void TXmlPropertyHandler::Comp(TXmlAttr name, TComp &value)
{
    if (!FReading) {
        Put(name, TCompStrings::AsString(value), value != cmpNA);
        return;
    }
    QString text;
    value = Get(name, text) ? TCompStrings::Decode(text.trimmed()) : cmpNA;
}

void TXmlPropertyHandler::Point(TXmlAttr name, TRule &rule)
{
    if (!FReading) {
        Put(name, TPointTypeStrings::AsString(rule.GetPointType()), rule.Point().HasPoints());
        return;
    }
    QString text;
    if (!Get(name, text))
        return;
    TPointType type = TPointTypeStrings::Decode(text.trimmed());
    // Aliases are tried only after the program's own names fail. If neither knows the text, the
    // rule keeps the point type it already has.
    if (type == ptNone)
        type = rule.Point().AliasType(text.trimmed());
    if (type != ptNone)
        rule.SetPointType(type);
}

void TXmlPropertyHandler::Test(TXmlAttr name, TRule &rule)
{
    if (!FReading) {
        Put(name, TTestTypeStrings::AsString(static_cast<TTestType>(rule.GetTestType())), true);
        return;
    }
    QString text;
    if (Get(name, text))
        rule.SetTestType(TTestTypeStrings::Decode(text.trimmed()));
}

// The defaults come by value because Box passes slot 0 both as the record and as its own default;
// a reference would let them change while b is being filled.
void TXmlPropertyHandler::Device(TSenItem &b, TSenItem d)
{
    Id(attrSerial_number, b.Ergebnis.Sensor, d.Ergebnis.Sensor);
    Id(attrBox_id, b.Info.Version.BoxID, d.Info.Version.BoxID);
    Vers(attrBox_version, b.Info.Version, d.Info.Version);
    Prot(attrProt_version, b.Info.Version, d.Info.Version);
    Datum(attrCalibration_date, b.Ergebnis.CalDate, d.Ergebnis.CalDate);
    Whole(attrCalibration_interval, b.Ergebnis.CalTime, d.Ergebnis.CalTime);
    Stiff(attrStiffness, b.Ergebnis.Stiffness, d.Ergebnis.Stiffness);
    Box(attrOffset, b.Ergebnis.Offset, d.Ergebnis.Offset);
}

void TXmlPropertyHandler::Result(TResultItem &item)
{
    // Reading expects a fresh item from the caller, which then enters it into the result table;
    // writing gets one cell at a time.
    FAttributes.Text(attrName, item.Name);
    FAttributes.Real(attrValue, item.Value, NoValue);
    FAttributes.Phys(attrUnit, item.Phys);
    // A missing limit is no limit: 0 would read back as a limit the cell never had.
    FAttributes.Real(attrLimit, item.Limit, NoValue);
    Comp(attrComparator, item.Comp);
    Valid(attrPassed, item.Valid);
}

void TXmlPropertyHandler::Channel(TRowItem &item)
{
    FAttributes.Phys(attrUnit, item.Phys);
    // A rate or offset of 0 counts as not given. The values element reads this format before its
    // text, since the row needs the form to decode what follows.
    FAttributes.Real(attrRate, item.Rate, 0);
    Pack(attrType, item.Format);
    FAttributes.Real(attrOffset, item.Offset, 0);
}
