/*
 * Lets one procedure describe an element's attributes for both directions: each typed operation
 * asks Reading() and then either fetches and converts the text or formats the value and passes it
 * to Write. All lookups go through Find, which records in FExists whether the attribute was there.
 * The base Write and Delete only keep that record; TSaxAttributeWriter overrides Write to pass the
 * attribute on to the TSAXWriter.
 */
#include "foundation/xml/SaxAttributeHandler.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/base/PlainNumber.h"
#include "foundation/xml/SaxDates.h"
#include "foundation/xml/SaxWriter.h"

#include <cmath>

namespace {

const QString SchemaLocation = QStringLiteral("xsi:noNamespaceSchemaLocation");

// Reads as true when the text, leading blanks removed, begins with 1, J, T, W or Y in either case
// (1, ja, true, wahr, yes).
bool TextToBool(const QString &text)
{
    // The first character that is not a blank decides, so " ja" is true and "nein" false; an empty
    // text leaves the loop and is false.
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        return QStringLiteral("1JTWYjtwy").contains(c);
    }
    return false;
}

} // namespace

TSaxAttributeHandler::~TSaxAttributeHandler() = default;

void TSaxAttributeHandler::SetAttributes(const TSAXAttributes *attributes)
{
    FAttributes = attributes;
}

const QString *TSaxAttributeHandler::Find(const QString &name)
{
    // Without attributes every name counts as missing, so reading then gives empty texts and
    // defaults.
    const int index = FAttributes ? FAttributes->getIndexFromQName(name) : -1;
    FExists = index >= 0;
    // The pointer leads into the current attributes and must not be used after they are replaced
    // or dropped.
    return FExists ? &FAttributes->getValue(index) : nullptr;
}

QString TSaxAttributeHandler::Read(const QString &name)
{
    const QString *value = Find(name);
    return value ? *value : QString();
}

void TSaxAttributeHandler::Write(const QString &, const QString &, bool valid)
{
    // Nothing is output here; a handler that writes has to override this.
    FExists = valid;
}

void TSaxAttributeHandler::Delete(const QString &)
{
    FExists = false;
}

void TSaxAttributeHandler::Schema(QString &value)
{
    if (Reading()) {
        value = Read(SchemaLocation);
        return;
    }
    // The xsi prefix has to be declared for the location attribute that uses it.
    Write(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), true);
    Write(SchemaLocation, value, true);
}

void TSaxAttributeHandler::Info(const QString &name, const QString &value)
{
    // Information is for writing only; when reading, the call does nothing and leaves FExists as
    // it was.
    if (!Reading())
        Write(name, value, !value.isEmpty());
}

void TSaxAttributeHandler::Text(const QString &name, QString &value)
{
    if (Reading())
        value = Read(name);
    else
        Write(name, value, !value.isEmpty());
}

void TSaxAttributeHandler::Vers(const QString &name, TVersion &value)
{
    if (Reading())
        StrToVersion(Read(name), value);
    else
        Write(name, VersionToStr(value), true);
}

void TSaxAttributeHandler::Bool(const QString &name, bool &value)
{
    // A missing attribute reads as an empty text and therefore as false.
    if (Reading())
        value = TextToBool(Read(name));
    else
        Write(name, value ? QStringLiteral("true") : QStringLiteral("false"), true);
}

void TSaxAttributeHandler::Bool(const QString &name, bool &value, bool defaultValue)
{
    if (!Reading()) {
        Write(name, value ? QStringLiteral("true") : QStringLiteral("false"), value != defaultValue);
        return;
    }
    // Read has to come before the test of FExists, which it sets. An attribute that is present but
    // empty gives false, not the default.
    const QString text = Read(name);
    value = FExists ? TextToBool(text) : defaultValue;
}

void TSaxAttributeHandler::Real(const QString &name, double &value, double defaultValue)
{
    if (!Reading()) {
        char text[MachineTextSize];
        const char *end = FloatToMachineText(5, 2, value, text);
        // The length comes from the returned end, so the buffer needs no terminator. NaN needs its
        // own test because it compares unequal to any default.
        Write(name, QString::fromLatin1(text, end - text), !std::isnan(value) && value != defaultValue);
        return;
    }
    // Find is used instead of Read to avoid copying the text.
    const QString *text = Find(name);
    if (!text) {
        value = defaultValue;
        return;
    }
    // A measurement document holds a hundred thousand plain decimals: read in place, without a copy.
    const auto *first = reinterpret_cast<const char16_t *>(text->constData());
    const char16_t *last = first + text->size();
    const PlainNumber::TPlainNumber plain = PlainNumber::ScanPlainNumber(first, last);
    // The quick scan counts only if it used up the whole text. Anything else is trimmed and parsed
    // as machine text, then tried with the machine format settings, and falls back to the default
    // if that fails too.
    if (plain.valid && plain.stop == last)
        value = plain.value;
    else if (!MachineTextToFloat(QStringView(*text).trimmed(), value))
        value = TextToFloatDefFmt(*text, MachineFormatSettings(), defaultValue);
}

bool TSaxAttributeHandler::ReadInteger(const QString &name, bool wide, qint64 &number)
{
    const QString text = Read(name).trimmed();
    if (!FExists)
        return false;
    bool ok = false;
    // toInt refuses numbers beyond 32 bits signed: 3000000000 fails there and the caller takes its
    // default, while the wide form accepts it for a quint32.
    number = wide ? text.toLongLong(&ok) : text.toInt(&ok);
    return ok;
}

void TSaxAttributeHandler::Date(const QString &name, double &value)
{
    DateTimeText(name, value, IsoDateText);
}

void TSaxAttributeHandler::Date(const QString &name, double &value, const QString &timeName)
{
    // Writing splits one value over two attributes, each formatting its own part; a value of 0
    // leaves out both.
    if (!Reading()) {
        Date(name, value);
        Time(timeName, value);
        return;
    }
    // The parts are read separately and added: 44260 for 2021-03-05 and 0.5 for 12:00 give
    // 44260.5. A missing part adds 0.
    double date = 0;
    double time = 0;
    Date(name, date);
    Time(timeName, time);
    value = date + time;
}

void TSaxAttributeHandler::Time(const QString &name, double &value)
{
    DateTimeText(name, value, IsoTimeText);
}

void TSaxAttributeHandler::Stamp(const QString &name, double &value)
{
    DateTimeText(name, value, IsoStampText);
}

void TSaxAttributeHandler::DateTimeText(const QString &name, double &value, QString (*format)(double))
{
    // The format matters only for writing; dates, times and stamps are all read by the same
    // parser.
    if (Reading())
        IsoTextToDays(Read(name), value);
    else
        Write(name, value != 0 ? format(value) : QString(), value != 0);
}

void TSaxAttributeWriter::Write(const QString &name, const QString &value, bool valid)
{
    // Delete clears FExists, so Exists() tells after each call whether the attribute was written.
    if (!valid) {
        Delete(name);
        return;
    }
    FWriter.AddAttribute(name, value);
    FExists = true;
}
