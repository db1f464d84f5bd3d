/*
 * Gives each kind of log item its text and its binary stream form. Items start in one of two ways:
 * logging code passes a kind and the content, or a reader passes a family alone and then calls
 * FromStream to fill the fields. Each ToStream and FromStream here runs its base class's part
 * first and then handles its own fields, so both must keep the same field order. Text() builds
 * what is shown from the stored fields on demand. Text items stream that finished text, while
 * formatted texts, dates, string lists and dumps stream their parts and leave the building to the
 * reader.
 */
#include "foundation/logging/Logging.Items.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/TextUtils.h"
#include "foundation/logging/Logging.Stream.h"
#include "foundation/xml/SaxDates.h"

#include <QCoreApplication>

#include <limits>

namespace {

// Text() adds these prefixes and FromStream compares against them. After a change here, items from
// streams written earlier would keep their old prefix and show the new one in front of it.
const QString ExceptionPrefix = QStringLiteral("========== Error: ");
const QString BeginPrefix = QStringLiteral("--- Begin --- ");
const QString EndPrefix = QStringLiteral("---- End ---- ");

// Takes off one leading occurrence at most; a text that does not start with the prefix comes back
// unchanged.
QString WithoutPrefix(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

// Gives one string per byte or per 16-bit word; Text() of a dump joins them. A type not handled in
// the switch gives an empty list.
QStringList DumpElements(const QByteArray &bytes, TDumpType type)
{
    QStringList elements;
    // char may be signed: without the cast, a byte FF would become -1 and its sign bits would
    // spoil the word put together below.
    const auto byte = [&](qsizetype i) { return std::uint8_t(bytes[i]); };
    // Low byte first, whatever the machine: the bytes 34 12 make the word 0x1234.
    const auto word = [&](qsizetype i) { return std::uint16_t(byte(2 * i) | (byte(2 * i + 1) << 8)); };
    switch (type) {
    case dumpHex:
    case dumpByte:
    case dumpTiny:
    case dumpChar:
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // The same byte FF shows as "FF" in hex, "255" as byte, "-1" as tiny and "." as char,
            // where only codes 32 to 127 show as themselves.
            const std::uint8_t value = byte(i);
            if (type == dumpHex)
                elements.append(QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
            else if (type == dumpByte)
                elements.append(QString::number(value));
            else if (type == dumpTiny)
                elements.append(QString::number(std::int8_t(value)));
            else
                elements.append(value < 32 || value >= 128 ? QStringLiteral(".") : QString(QChar(value)));
        }
        break;
    case dumpHex2:
    case dumpWord:
    case dumpSmall:
        // The division rounds down, so word() never reads past the end: of five bytes, the first
        // four show as two words.
        for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
            const std::uint16_t value = word(i);
            if (type == dumpHex2)
                elements.append(QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper());
            else if (type == dumpWord)
                elements.append(QString::number(value));
            else
                elements.append(QString::number(std::int16_t(value)));
        }
        break;
    }
    return elements;
}

} // namespace

// ---- Texts -----------------------------------------------------------------------------------------

TLogText::TLogText(const TLogKind &kind, const QString &value, std::uint32_t level)
    : TLogText(kind, dtNormal, value, level)
{}

TLogText::TLogText(const TLogFamily &family) : TLogText(family, dtNormal)
{}

TLogText::TLogText(const TLogKind &kind, TDecorType decoration, const QString &value, std::uint32_t level)
    : TLogItem(kind, decoration, level), FValue(value)
{}

TLogText::TLogText(const TLogFamily &family, TDecorType decoration) : TLogItem(family, decoration)
{}

void TLogText::ToStream(QIODevice &stream)
{
    TLogItem::ToStream(stream);
    // Text() is virtual, so derived classes write their prefixed text through this one call.
    // FromStream below stores the text as it was read, and those classes must then strip the
    // prefix themselves.
    WriteLogText(stream, Text());
}

void TLogText::FromStream(QIODevice &stream)
{
    TLogItem::FromStream(stream);
    FValue = ReadShortUtf8Text(stream);
}

TLogSystem::TLogSystem(const TLogKind &kind, const QString &value, std::uint32_t level)
    : TLogText(kind, dtSystem, value, level)
{}

TLogSystem::TLogSystem(const TLogFamily &family) : TLogText(family, dtSystem)
{}

TLogError::TLogError(const TLogKind &kind, const QString &value, std::uint32_t level)
    : TLogText(kind, dtError, value, level)
{}

TLogError::TLogError(const TLogFamily &family) : TLogText(family, dtError)
{}

// Only the text is taken, so the item does not need the exception object afterwards.
TLogException::TLogException(const TLogKind &kind, const std::exception &error)
    : TLogException(kind, ErrorText(error))
{}

TLogException::TLogException(const TLogKind &kind, const QString &errorText) : TLogError(kind, errorText, 0)
{}

TLogException::TLogException(const TLogFamily &family) : TLogError(family)
{}

QString TLogException::ErrorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

QString TLogException::CurrentErrorText()
{
    // Rethrows the current exception to find its type; with none being handled, throw would end
    // the program through std::terminate. The last handler covers thrown values not derived from
    // std::exception.
    try {
        throw;
    } catch (const std::exception &error) {
        return ErrorText(error);
    } catch (...) {
        return QCoreApplication::translate("Logging.Items", "Unbekannter Fehler");
    }
}

QString TLogException::Text()
{
    // FValue stays without the prefix, so Value() gives the bare message.
    return ExceptionPrefix + FValue;
}

void TLogException::FromStream(QIODevice &stream)
{
    TLogText::FromStream(stream);
    // Otherwise Text() would put a second prefix before the one that was read.
    FValue = WithoutPrefix(FValue, ExceptionPrefix);
}

TLogSection::TLogSection(const TLogKind &kind, const QString &value, bool beginSection)
    : TLogText(kind, value, 0), FBegin(beginSection)
{}

TLogSection::TLogSection(const TLogFamily &family) : TLogText(family)
{}

QString TLogSection::Text()
{
    return (FBegin ? BeginPrefix : EndPrefix) + FValue;
}

void TLogSection::ToStream(QIODevice &stream)
{
    TLogText::ToStream(stream);
    WriteByteValue(stream, FBegin ? 1 : 0);
}

void TLogSection::FromStream(QIODevice &stream)
{
    TLogText::FromStream(stream);
    FBegin = ReadByteValue(stream) != 0;
    // The flag follows the text in the stream, so only now is it known which of the two prefixes
    // to take off.
    FValue = WithoutPrefix(FValue, FBegin ? BeginPrefix : EndPrefix);
}

TLogListItem::TLogListItem(const TLogKind &kind, std::uint8_t format, const QString &value,
                           std::uint32_t level)
    : TLogText(kind, value, level), FFormat(format)
{}

TLogListItem::TLogListItem(const TLogFamily &family) : TLogText(family)
{}

QString TLogListItem::Merge(TLogItems &items)
{
    // A format number unknown to the family falls back to the ordinary merge.
    const std::optional<TListFormat> format = Family().ListFormat(FFormat);
    if (!format)
        return TLogText::Merge(items);
    return Text() + JoinStrings(MergeDetails(items), format->Prefix, format->Infix, format->Postfix);
}

void TLogListItem::ToStream(QIODevice &stream)
{
    TLogText::ToStream(stream);
    // Only the number is stored; the reader's own family decides which list format it means.
    WriteByteValue(stream, FFormat);
}

void TLogListItem::FromStream(QIODevice &stream)
{
    TLogText::FromStream(stream);
    FFormat = ReadByteValue(stream);
}

// ---- Items only read from streams ------------------------------------------------------------------

TLogStrings::TLogStrings(const TLogFamily &family) : TLogItem(family, dtNormal)
{}

QString TLogStrings::Text()
{
    return JoinStrings(FValue, FSeparator);
}

void TLogStrings::ToStream(QIODevice &stream)
{
    TLogItem::ToStream(stream);
    // The count comes first because the reader needs it to tell the texts from the separator after
    // them.
    WriteByteValue(stream, CheckedNarrow<std::uint8_t>(FValue.size()));
    for (const QString &text : FValue)
        WriteLogText(stream, text);
    WriteLogText(stream, FSeparator);
}

void TLogStrings::FromStream(QIODevice &stream)
{
    TLogItem::FromStream(stream);
    const int count = ReadByteValue(stream);
    // Reading into an item that already has texts replaces them instead of appending.
    FValue.clear();
    for (int i = 0; i < count; ++i)
        FValue.append(ReadShortUtf8Text(stream));
    FSeparator = ReadShortUtf8Text(stream);
}

TLogDate::TLogDate(const TLogFamily &family) : TLogItem(family, dtNormal)
{}

QString TLogDate::Text()
{
    // An invalid date-time gives an empty text, as QDateTime::toString does.
    return DaysToDateTime(FValue).toString(FFormatStr);
}

void TLogDate::ToStream(QIODevice &stream)
{
    TLogItem::ToStream(stream);
    WriteDouble(stream, FValue);
    WriteLogText(stream, FFormatStr);
}

void TLogDate::FromStream(QIODevice &stream)
{
    TLogItem::FromStream(stream);
    FValue = ReadDouble(stream);
    FFormatStr = ReadShortUtf8Text(stream);
}

// ---- Formatted text --------------------------------------------------------------------------------

TLogTextFmt::TLogTextFmt(const TLogKind &kind, const QString &format, TLogArgs args, std::uint32_t level)
    : TLogItem(kind, dtNormal, level), FFormatStr(format), FArgs(std::move(args))
{}

TLogTextFmt::TLogTextFmt(const TLogFamily &family) : TLogItem(family, dtNormal)
{}

QString TLogTextFmt::Text()
{
    for (TLogArg &arg : FArgs)
        arg.BooleanToText();
    // Only the format is searched, so an argument holding "$Name$" is not replaced here. A second
    // call finds nothing left to replace.
    if (FFormatStr.contains(QLatin1String("$Name$")))
        FFormatStr.replace(QLatin1String("$Name$"), TypeName());
    return FormatLogText(FFormatStr, FArgs);
}

// Writes the format and arguments as they stand: once Text() has run, the type name and Boolean
// texts are already in them.
void TLogTextFmt::ToStream(QIODevice &stream)
{
    TLogItem::ToStream(stream);
    WriteLogText(stream, FFormatStr);
    // A record has room for 255 arguments; a format never needs more.
    const std::size_t count = std::min<std::size_t>(FArgs.size(), 255);
    WriteByteValue(stream, std::uint8_t(count));
    // Must stop at the count written above. With 300 arguments both are 255; a plain cast of 300
    // would announce 44.
    for (std::size_t i = 0; i < count; ++i)
        FArgs[i].ToStream(stream);
}

void TLogTextFmt::FromStream(QIODevice &stream)
{
    TLogItem::FromStream(stream);
    FFormatStr = ReadShortUtf8Text(stream);
    const int count = ReadByteValue(stream);
    FArgs.clear();
    for (int i = 0; i < count; ++i)
        FArgs.push_back(TLogArg::FromStream(stream));
}

// ---- Empty lines, separators, dumps ----------------------------------------------------------------

TLogBlank::TLogBlank(const TLogKind &kind, std::uint32_t level) : TLogBlank(kind, dtNormal, level)
{}

TLogBlank::TLogBlank(const TLogFamily &family) : TLogBlank(family, dtNormal)
{}

TLogBlank::TLogBlank(const TLogKind &kind, TDecorType decoration, std::uint32_t level)
    : TLogItem(kind, decoration, level)
{}

TLogBlank::TLogBlank(const TLogFamily &family, TDecorType decoration) : TLogItem(family, decoration)
{}

TLogEmpty::TLogEmpty(const TLogKind &kind) : TLogBlank(kind, dtEmpty, 0)
{}

TLogEmpty::TLogEmpty(const TLogFamily &family) : TLogBlank(family, dtEmpty)
{}

TLogLine::TLogLine(const TLogKind &kind, std::uint32_t level) : TLogItem(kind, dtNormal, level)
{}

TLogLine::TLogLine(const TLogFamily &family) : TLogItem(family, dtNormal)
{}

QString TLogLine::Text()
{
    // The line break belongs to the text, which makes 35 characters.
    return QString(33, QLatin1Char('_')) + QStringLiteral("\r\n");
}

TLogDump::TLogDump(const TLogKind &kind, const QByteArray &bytes, qsizetype offset, qsizetype size,
                   std::uint8_t format, std::uint32_t level)
    : TLogItem(kind, dtNormal, level), FFormat(format)
{
    // Comes before the range check, so an empty range is accepted with any offset.
    if (size <= 0)
        return;
    // Checks the full size asked for, before the cap: offset 8 with size 4 in 10 bytes throws,
    // since 12 is past the end.
    if (offset < 0 || offset + size > bytes.size())
        throw ERangeError();
    FBytes = bytes.mid(offset, std::min<qsizetype>(size, std::numeric_limits<std::uint16_t>::max()));
}

// The bytes are copied, so the caller may reuse the buffer afterwards. The length of data cannot
// be checked here: it must hold size bytes, or 65535 if size is larger.
TLogDump::TLogDump(const TLogKind &kind, const std::uint8_t *data, qsizetype size, std::uint8_t format,
                   std::uint32_t level)
    : TLogItem(kind, dtNormal, level), FFormat(format)
{
    if (size > 0)
        FBytes = QByteArray(reinterpret_cast<const char *>(data),
                            std::min<qsizetype>(size, std::numeric_limits<std::uint16_t>::max()));
}

TLogDump::TLogDump(const TLogKind &kind, const QByteArray &bytes, std::uint8_t format, std::uint32_t level)
    : TLogDump(kind, bytes, 0, bytes.size(), format, level)
{}

TLogDump::TLogDump(const TLogFamily &family) : TLogItem(family, dtNormal)
{}

QString TLogDump::Text()
{
    // An empty dump shows nothing at all, not a bare prefix and postfix.
    if (FBytes.isEmpty())
        return QString();
    const TDumpFormat format = Family().DumpFormat(FFormat);
    return format.Prefix + DumpElements(FBytes, format.DumpType).join(format.Infix) + format.Postfix;
}

void TLogDump::ToStream(QIODevice &stream)
{
    TLogItem::ToStream(stream);
    WriteByteValue(stream, FFormat);
    // The cast loses nothing: the constructors cap the bytes at 65535, and FromStream asks for no
    // more than a 16-bit count.
    WriteUInt16(stream, std::uint16_t(FBytes.size()));
    WriteBytes(stream, FBytes);
}

void TLogDump::FromStream(QIODevice &stream)
{
    TLogItem::FromStream(stream);
    FFormat = ReadByteValue(stream);
    FBytes = ReadBytes(stream, ReadUInt16(stream));
}
