/*
 * Turns text or variants into a stored value and back, for filtered text, integers and real
 * numbers. The base class filters the characters, keeps the null flag and calls virtual hooks,
 * through which the subclasses parse, clamp and format. A numeric range applies only while the
 * minimum lies below the maximum, so the initial 0 and 0 set no limit. A variant that is no number
 * raises EConvertError in the numeric classes.
 */
#include "ui/controls/Validate.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/NumberFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Validate", text);
}

} // namespace

TValidator::TValidator(QObject *owner, const TFilter &filter) : m_owner(owner), m_filter(filter)
{}

TValidator::TFilter TValidator::Chars(char from, char to)
{
    TFilter filter;
    // The counter is an int because a byte would wrap after 255 and never end the loop; the casts
    // keep characters above 127 from becoming negative where char is signed.
    for (int ch = static_cast<unsigned char>(from); ch <= static_cast<unsigned char>(to); ++ch)
        filter.set(std::size_t(ch));
    return filter;
}

TValidator::TFilter TValidator::Chars(const char *chars)
{
    TFilter filter;
    for (; *chars; ++chars)
        filter.set(static_cast<unsigned char>(*chars));
    return filter;
}

QString TValidator::AsString() const
{
    return m_isNull ? QString() : GetText();
}

void TValidator::SetAsString(const QString &text)
{
    SetText(Filtered(text));
    if (m_hasNull)
        m_isNull = text.isEmpty();
}

QVariant TValidator::AsVariant() const
{
    return m_isNull ? QVariant() : GetVariant();
}

void TValidator::SetAsVariant(const QVariant &value)
{
    if (m_hasNull)
        m_isNull = value.isNull();
    if (m_isNull)
        Clear();
    else
        SetVariant(value);
}

void TValidator::FilterKey(QChar &key) const
{
    // The range is tested first because bitset::test throws for a position beyond 255.
    if (key.unicode() > 255 || !m_filter.test(key.unicode()))
        key = QChar(0);
}

QString TValidator::Validate(const QString &text)
{
    // The round trip does the normalising: with a range of 1 to 10, a decimal "25" is clamped and
    // comes back as "10".
    SetAsString(text);
    return AsString();
}

QString TValidator::Filtered(const QString &text) const
{
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        FilterKey(ch);
        if (!ch.isNull())
            result += ch;
    }
    return result;
}

TFiltValidator::TFiltValidator(QObject *owner)
    : TValidator(owner, Chars('0', '9') | Chars('A', 'Z') | Chars('a', 'z'))
{}

TNumValidator::TNumValidator(QObject *owner) : TNumValidator(owner, Chars("-") | Chars('0', '9'))
{}

TNumValidator::TNumValidator(QObject *owner, const TFilter &filter) : TValidator(owner, filter)
{}

void TNumValidator::SetValue(qint32 value)
{
    // While null, even an equal value must go on, or setting 0 over a cleared 0 would leave the
    // validator null.
    if (value == m_value && !IsNull())
        return;
    m_value = value;
    SetIsNull(false);
    Clamp();
}

void TNumValidator::SetMin(qint32 min)
{
    if (min == m_min)
        return;
    m_min = min;
    Clamp();
    UpdateFilter();
}

void TNumValidator::SetMax(qint32 max)
{
    if (max == m_max)
        return;
    m_max = max;
    Clamp();
    UpdateFilter();
}

QString TNumValidator::GetText() const
{
    return ValueToText(m_value);
}

void TNumValidator::SetText(const QString &text)
{
    if (HasNull() && text.isEmpty()) {
        m_value = 0;
        return;
    }
    qint32 value = 0;
    // A text that does not parse, such as "1-2", leaves the previous value in place.
    if (TextToValue(text, value)) {
        m_value = value;
        Clamp();
    }
}

void TNumValidator::SetVariant(const QVariant &value)
{
    bool ok = false;
    const qint32 number = value.toInt(&ok);
    if (!ok)
        throw EConvertError(Tr("„%1“ ist keine ganze Zahl").arg(value.toString()));
    SetValue(number);
}

void TNumValidator::Clear()
{
    m_value = 0;
    Clamp();
}

bool TNumValidator::TextToValue(const QString &text, qint32 &value) const
{
    bool ok = false;
    const qint32 number = text.toInt(&ok, 10);
    if (ok)
        value = number;
    return ok;
}

QString TNumValidator::ValueToText(qint32 value) const
{
    return QString::number(value);
}

void TNumValidator::UpdateFilter()
{
    TFilter filter = Filter();
    // The minus sign is also allowed when no range is in force: 0 and 0 accept it, 0 and 10 refuse
    // it, -5 and 10 accept it.
    filter.set('-', m_min < 0 || m_min >= m_max);
    SetFilter(filter);
}

void TNumValidator::Clamp()
{
    if (m_min >= m_max)
        return;
    m_value = std::clamp(m_value, m_min, m_max);
}

// The filter has no minus sign, as negative values are written in two's complement. The empty
// UpdateFilter override keeps the base class from adding one when the limits change.
THexValidator::THexValidator(QObject *owner)
    : TNumValidator(owner, Chars('0', '9') | Chars('A', 'F') | Chars('a', 'f'))
{}

bool THexValidator::TextToValue(const QString &text, qint32 &value) const
{
    // Leading zeros do not count against the eight digits of a 32-bit value.
    qsizetype first = 0;
    // Stops before the last character so that "0000" still leaves "0"; an empty text skips the
    // loop and is refused below.
    while (first < text.size() - 1 && text[first] == u'0')
        ++first;
    const QStringView digits = QStringView(text).mid(first);
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    bool ok = false;
    const quint32 number = digits.toUInt(&ok, 16);
    // The digits are read as unsigned so that the upper half of the range fits: "FFFFFFFF" becomes
    // -1 through the cast.
    if (ok)
        value = static_cast<qint32>(number);
    return ok;
}

QString THexValidator::ValueToText(qint32 value) const
{
    // Padding only lengthens: with four digits 255 shows as "00FF", while -1 keeps its eight
    // digits.
    return QString::number(static_cast<quint32>(value), 16).toUpper().rightJustified(m_digits, u'0');
}

TRealValidator::TRealValidator(QObject *owner) : TValidator(owner, Chars("+,-.Ee") | Chars('0', '9'))
{}

void TRealValidator::SetValue(double value)
{
    // NaN has to get past this test, since it is what sets the null flag below.
    if (!std::isnan(value) && !IsNull() && value == m_value)
        return;
    m_value = value;
    SetIsNull(std::isnan(value));
    Clamp();
}

void TRealValidator::SetMin(double min)
{
    // NaN never equals anything, so a NaN limit always counts as a change.
    if (min == m_min)
        return;
    m_min = min;
    Clamp();
}

void TRealValidator::SetMax(double max)
{
    if (max == m_max)
        return;
    m_max = max;
    Clamp();
}

QString TRealValidator::GetText() const
{
    return FloatToStrPrec(m_prec, m_dig, m_value);
}

void TRealValidator::SetText(const QString &text)
{
    if (HasNull() && text.isEmpty())
        m_value = 0;
    else
        m_value = TextToFloatDef(text, m_value);
    Clamp();
}

void TRealValidator::SetVariant(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(Tr("„%1“ ist keine Zahl").arg(value.toString()));
    SetValue(number);
}

void TRealValidator::Clear()
{
    m_value = 0;
    Clamp();
}

void TRealValidator::Clamp()
{
    // A NaN value or limit compares false everywhere and so stays as it is.
    if (!(m_max > m_min))
        return;
    if (m_value < m_min)
        m_value = m_min;
    else if (m_value > m_max)
        m_value = m_max;
}
