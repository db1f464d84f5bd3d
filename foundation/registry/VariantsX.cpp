/*
 * Converts QVariant values to and from byte arrays, string lists, streams, numbers and Booleans,
 * compares them deeply, and parses date and time texts. Small helpers carry the shared work: some
 * read text at 1-based positions and answer a failure value instead of raising, others sort
 * variants by type for the public functions. Dates end up as days since DateZero plus a fraction
 * of a day, whether they come from a text or a variant. No state is kept between calls.
 */
#include "foundation/registry/VariantsX.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/VariantKinds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>

namespace {

// Day 0 of the stored date-time numbers.
const QDate DateZero(1899, 12, 30);

// A double, so that dividing an integer count of milliseconds keeps the fraction: 43200000 gives
// 0.5.
constexpr double MsPerDay = 86400000.0;

// The number at 1-based position from of exactly count decimal digits, or -1.
int Digits(const QString &text, int from, int count)
{
    // Must come before the loop, which indexes without a check: from 9 with count 2 needs at least
    // 10 characters.
    if (from + count - 1 > text.size())
        return -1;
    int value = 0;
    for (int i = from - 1; i < from - 1 + count; ++i) {
        const QChar c = text[i];
        // Compares with the ASCII digits, so digits of other scripts are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool CharAt(const QString &text, int position, char expected)
{
    return position <= text.size() && text[position - 1] == QLatin1Char(expected);
}

// Parses "hh:mm[:ss[.zzz]]" starting at 1-based position start; the time must end the text.
bool ParseTime(const QString &text, int start, double &fraction)
{
    // Characters from start to the end: "2024-05-01T12:30" has 16, so with start 12 rest is 5,
    // just "hh:mm".
    const int rest = int(text.size()) - start + 1;
    if (rest < 5 || !CharAt(text, start + 2, ':'))
        return false;
    const int hours = Digits(text, start, 2);
    const int minutes = Digits(text, start + 3, 2);
    int seconds = 0;
    int ms = 0;
    if (rest > 5) {
        if (rest < 8 || !CharAt(text, start + 5, ':'))
            return false;
        seconds = Digits(text, start + 6, 2);
        if (rest > 8) {
            // Only 12 characters make a full "hh:mm:ss.zzz"; one or two digits after the point
            // fail.
            if (rest != 12 || !CharAt(text, start + 8, '.'))
                return false;
            ms = Digits(text, start + 9, 3);
        }
    }
    // Digits reports a bad field as -1, so all fields are checked here together. "24:00" and a
    // leap second fail.
    if (hours < 0 || minutes < 0 || seconds < 0 || ms < 0 || hours > 23 || minutes > 59 || seconds > 59)
        return false;
    // 18:00 is 64800000 ms and gives 0.75.
    fraction = (((hours * 60 + minutes) * 60 + seconds) * 1000 + ms) / MsPerDay;
    return true;
}

bool IsText(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
}

double DateNumber(const QVariant &value)
{
    const QDateTime stamp =
        value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    // 1900-01-01 12:00 gives 2 + 0.5 = 2.5.
    return double(DateZero.daysTo(stamp.date())) + stamp.time().msecsSinceStartOfDay() / MsPerDay;
}

bool StartsTrue(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The empty test must come first, since front() needs a character.
    return !trimmed.isEmpty() && QStringLiteral("1JTWY").contains(trimmed.front().toUpper());
}

bool IsArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool EqualAt(const QVariant &a, const QVariant &b, int level)
{
    // Without this test QVariant's own comparison would find an int 1 and a double 1.0 equal. It
    // also keeps a QStringList unequal to a QVariantList of the same strings.
    if (a.typeId() != b.typeId())
        return false;
    if (!IsArray(a))
        return a == b;
    // toList also turns a QStringList into a QVariantList, so one loop serves both kinds.
    const QVariantList left = a.toList();
    const QVariantList right = b.toList();
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        // Raised only when the loop gets here: arrays that differ in size or in an earlier element
        // are already unequal.
        if (IsArray(left[i]) && level == 3)
            throw Exception(QCoreApplication::translate(
                "VariantsX",
                "Der Vergleich für Variant-Arrys mit mehr als 3 Dimension ist nicht implementiert"));
        if (!EqualAt(left[i], right[i], level + 1))
            return false;
    }
    return true;
}

} // namespace

bool TryStrToIsoDateTime(const QString &text, double &value)
{
    // Callers find 0 here whenever the answer is false.
    value = 0;
    if (text.size() > 9 && CharAt(text, 5, '-') && CharAt(text, 8, '-')) {
        const QDate date(Digits(text, 1, 4), Digits(text, 6, 2), Digits(text, 9, 2));
        // A bad month or day arrives as -1 and makes the date invalid, but QDate accepts negative
        // years, so the year needs its own test.
        if (Digits(text, 1, 4) >= 0 && date.isValid()) {
            double fraction = 0;
            if (text.size() != 10) {
                // 16 is the date's 10 characters, the separator and "hh:mm".
                if (text.size() < 16 || !(CharAt(text, 11, 'T') || CharAt(text, 11, ' ')) ||
                    !ParseTime(text, 12, fraction))
                    return false;
            }
            value = double(DateZero.daysTo(date)) + fraction;
            return true;
        }
    }
    // A text with an invalid date gets here too and fails, because its '-' at position 5 stands
    // where ParseTime wants a minute digit.
    double fraction = 0;
    if (!ParseTime(text, 1, fraction))
        return false;
    value = fraction;
    return true;
}

QVariant BytesToVarByteArray(const QByteArray &bytes)
{
    return QVariant(bytes);
}

QByteArray VarByteArrayToBytes(const QVariant &value)
{
    // The type test keeps toByteArray from converting texts or numbers into bytes.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariant StringsToVarArray(const QStringList &strings)
{
    return QVariant(strings);
}

QVariant StringsToVariant(const QStringList &strings)
{
    if (strings.isEmpty())
        return QVariant();
    if (strings.size() == 1)
        return QVariant(strings.first());
    return StringsToVarArray(strings);
}

void VariantToStrings(const QVariant &value, QStringList &list)
{
    list.clear();
    if (value.isNull())
        return;
    if (!IsArray(value)) {
        list << value.toString();
        return;
    }
    for (const QVariant &element : value.toList())
        list << element.toString();
}

QVariant StreamToVarByteArray(const std::function<void(QIODevice &)> &writer)
{
    // Declared before buffer, which writes into it through the pointer and so must not outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writer(buffer);
    buffer.close();
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

bool VarByteArrayToStream(const QVariant &value, const std::function<void(QIODevice &)> &reader)
{
    const QByteArray bytes = VarByteArrayToBytes(value);
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    // The data must be set before opening, as QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader(buffer);
    return true;
}

qint64 VariantToInt64(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Floats and dates are picked out before VariantIsNumeric, which covers them too and would
    // pass them to toLongLong.
    if (IsFloat(value))
        return Round<qint64>(value.toDouble());
    if (IsDate(value))
        return Round<qint64>(DateNumber(value));
    if (VariantIsNumeric(value))
        return value.toLongLong();
    if (IsText(value)) {
        bool ok = false;
        // Base 10 is fixed, so "010" gives 10 and "0x10" raises, as does an empty text.
        const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
        if (!ok)
            throw EConvertError(QCoreApplication::translate("VariantsX", "'%1' ist kein gültiger Integerwert")
                                    .arg(value.toString()));
        return number;
    }
    return 0;
}

bool VariantToBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (VariantIsNumeric(value))
        return IsDate(value) ? DateNumber(value) != 0 : value.toDouble() != 0;
    if (IsText(value))
        return StartsTrue(value.toString());
    if (value.typeId() == QMetaType::QObjectStar)
        return value.value<QObject *>() != nullptr;
    return false;
}

bool VariantHasValue(const QVariant &value)
{
    // The texts "0" and " " have a value here, although VariantToBoolean answers false for them.
    return IsText(value) ? !value.toString().isEmpty() : VariantToBoolean(value);
}

bool VariantIsNumeric(const QVariant &value)
{
    return IsIntegral(value) || IsFloat(value) || IsDate(value);
}

bool VariantsEqual(const QVariant &a, const QVariant &b)
{
    // The outermost array is level 1, so level 3 is the deepest that may still hold plain values.
    return EqualAt(a, b, 1);
}
