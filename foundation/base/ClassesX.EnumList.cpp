/*
 * Keeps texts by ordinal for output and a separate dictionary from key to ordinal for decoding.
 * AddOrdinal feeds both and sends a text that finds no free slot to FExtras, while AddExtraText
 * and RenameOrdinal leave the dictionary alone. Adding and looking up share KeyOf, so both fold
 * case alike. WriteTo and ReadFrom must keep the same field order.
 */
#include "foundation/base/ClassesX.EnumList.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/Numerics.h"

#include <QLocale>

namespace {

// Blanks and control characters, as trimmed around a text to decode.
bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isTrimmed(text[first]))
        ++first;
    while (last > first && isTrimmed(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

TEnumListBase::TEnumListBase(bool caseSensitive, int count) : FCaseSensitive(caseSensitive)
{
    FNames.resize(count);
    FEnums.reserve(2 * count);
}

TEnumListBase::~TEnumListBase() = default;

QString TEnumListBase::KeyOf(const QString &text) const
{
    return FCaseSensitive ? text : QLocale().toLower(text);
}

void TEnumListBase::AddOrdinal(const QString &text, int ordinal)
{
    const QString key = KeyOf(text);
    // Checked before anything changes, so a duplicate leaves the list untouched. Without case
    // sensitivity "Ab" and "AB" collide here.
    if (FEnums.contains(key))
        throw EListError::Duplicate(text);
    FEnums.insert(key, ordinal);
    // The first text of an ordinal becomes its name; a second one, or an ordinal outside the
    // slots, still decodes but is listed as an extra.
    if (ordinal >= 0 && ordinal < FNames.size() && FNames[ordinal].isEmpty())
        FNames[ordinal] = text;
    else
        FExtras.append({ordinal, text});
}

void TEnumListBase::AddExtraText(int ordinal, const QString &text)
{
    FExtras.append({ordinal, text});
    FExtraIsText = true;
}

QString TEnumListBase::NameOf(int ordinal) const
{
    return ordinal >= 0 && ordinal < FNames.size() ? FNames[ordinal] : QString();
}

void TEnumListBase::RenameOrdinal(int ordinal, const QString &text)
{
    if (ordinal >= 0 && ordinal < FNames.size())
        FNames[ordinal] = text;
}

bool TEnumListBase::FindOrdinal(const QString &text, int &ordinal) const
{
    const auto found = FEnums.constFind(KeyOf(trimmed(text)));
    // On a miss ordinal keeps the caller's value.
    if (found == FEnums.constEnd())
        return false;
    ordinal = *found;
    return true;
}

void TEnumListBase::Assign(QStringList &strings) const
{
    strings = FNames;
}

const QStringList &TEnumListBase::Strings()
{
    Assign(FStrings);
    return FStrings;
}

void TEnumListBase::WriteTo(QIODevice &stream, int count) const
{
    // The count is one byte: 255 still fits, 256 raises before anything is written.
    WriteByteValue(stream, CheckedNarrow<std::uint8_t>(count));
    for (int ordinal = 0; ordinal < count; ++ordinal)
        WriteShortUtf8Text(NameOf(ordinal), stream);
    WriteByteValue(stream, CheckedNarrow<std::uint8_t>(FExtras.size()));
    // Without extras the kind byte is left out, which is why ReadFrom tests extraCount before
    // reading it.
    if (FExtras.isEmpty())
        return;
    WriteByteValue(stream, FExtraIsText ? 1 : 0);
    for (const TExtraEntry &extra : FExtras) {
        WriteByteValue(stream, CheckedNarrow<std::uint8_t>(extra.ordinal));
        WriteShortUtf8Text(extra.name, stream);
    }
}

int TEnumListBase::ReadFrom(QIODevice &stream)
{
    const int count = ReadByteValue(stream);
    // Entries collect in a separate list until the final move, which keeps this one intact when a
    // read or AddOrdinal throws.
    TEnumListBase read(FCaseSensitive, count);
    for (int ordinal = 0; ordinal < count; ++ordinal) {
        // An empty entry is a value without text (a skipped one): entering it would make the empty text
        // decodable and a second one collide.
        const QString name = ReadShortUtf8Text(stream);
        if (!name.isEmpty())
            read.AddOrdinal(name, ordinal);
    }
    const int extraCount = ReadByteValue(stream);
    const bool extraIsText = extraCount > 0 && ReadByteValue(stream) != 0;
    for (int i = 0; i < extraCount; ++i) {
        const int ordinal = ReadByteValue(stream);
        const QString name = ReadShortUtf8Text(stream);
        // If the loop above named ordinal 1, an extra for 1 finds its slot taken and lands in
        // FExtras again.
        if (extraIsText)
            read.AddExtraText(ordinal, name);
        else
            read.AddOrdinal(name, ordinal);
    }
    *this = std::move(read);
    return count;
}
