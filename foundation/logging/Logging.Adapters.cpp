/*
 * Writes a log to a stream in one of two forms: plain UTF-8 lines, through WriteHeadLines and
 * WriteItemText, or binary records that each begin with a tag byte, through the other writing
 * methods. The public steps do nothing while no stream is set. Title, dates and properties are
 * read from the handler at the moment of writing, and the writer holds only a reference to it, so
 * the handler must outlive the writer. In the binary form the order and width of the fields are
 * the file format.
 */
#include "foundation/logging/Logging.Adapters.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/Numerics.h"
#include "foundation/logging/Logging.Handler.h"
#include "foundation/logging/Logging.Stream.h"
#include "foundation/xml/SaxDates.h"

#include <QBuffer>
#include <QLocale>

TLogOutputAdapter::~TLogOutputAdapter() = default;

void TLogOutputAdapter::Init(TLogHandler &)
{}

void TLogOutputAdapter::Write(const QString &, TLogItem *)
{
    FHasOutput = true;
}

// The handler is kept by address and not owned. A second call replaces the writer, and with it the
// stream the old one was set to.
void TLogStreamAdapter::Init(TLogHandler &handler)
{
    FHandler = &handler;
    FWriter = std::make_unique<TLogStreamWriter>(handler);
}

TLogStreamWriter::TLogStreamWriter(TLogHandler &handler) : FHandler(handler)
{}

// The default locale shapes this text, so it differs between machines and is meant for reading;
// the binary header stores the date as a number instead.
QString TLogStreamWriter::DateText(const QDateTime &date)
{
    const QLocale locale;
    return locale.toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(date.time(), QLocale::LongFormat);
}

void TLogStreamWriter::WriteItemText(const QString &value)
{
    if (FStream)
        WriteBytes(*FStream, value.toUtf8() + "\r\n");
}

void TLogStreamWriter::WriteHeadLines()
{
    if (!FStream)
        return;
    // The UTF-8 byte order mark counts as one only at the very start of a file, so these lines
    // must come before any item text.
    WriteBytes(*FStream, QByteArrayLiteral("\xEF\xBB\xBF"));
    if (!FHandler.Header.Title.isEmpty())
        WriteItemText(FHandler.Header.Title);
    if (!FHandler.Header.Description.isEmpty())
        WriteItemText(FHandler.Header.Description);
    WriteItemText(DateText(FHandler.Header.Date));
}

// Signature and version come first and are always written. Each optional part has its own tag, so
// a reader can tell which parts are there; an empty one leaves out tag and text alike.
void TLogStreamWriter::WriteHeader()
{
    if (!FStream)
        return;
    QIODevice &stream = *FStream;
    const TLogHeader &header = FHandler.Header;
    WriteByteValue(stream, tagSignature);
    WriteBytes(stream, QByteArray(LogFileSignature));
    WriteByteValue(stream, LogFileVersion);
    if (!header.Name.isEmpty()) {
        WriteByteValue(stream, tagName);
        WriteLogText(stream, header.Name);
    }
    if (FHandler.Properties()) {
        WriteByteValue(stream, tagProperties);
        WriteProperties(stream);
    }
    // One tag covers two values: the format byte and the date as a number of days.
    WriteByteValue(stream, tagTimeFormat);
    WriteByteValue(stream, std::uint8_t(FHandler.GetTimeFormat()));
    WriteDouble(stream, DateTimeToDays(header.Date));
    // The type name goes out only when there are no properties, so a header never holds both.
    if (!FHandler.Properties() && !header.TypeName.isEmpty()) {
        WriteByteValue(stream, tagTypeName);
        WriteLogText(stream, header.TypeName);
    }
    if (!header.Title.isEmpty()) {
        WriteByteValue(stream, tagTitle);
        WriteLogText(stream, header.Title);
    }
    if (!header.Description.isEmpty()) {
        WriteByteValue(stream, tagDescription);
        WriteLogText(stream, header.Description);
    }
}

namespace {

// The number of sub-keys is stored in one byte, so at most 255 fit. Two sub-keys take 1 + 2 * 12 =
// 25 bytes after the panel name and the initial keys.
void WriteAgent(QIODevice &stream, const TAgentType &agent)
{
    WriteLogText(stream, agent.PanelName);
    WriteUInt32(stream, agent.InitKeys);
    WriteByteValue(stream, CheckedNarrow<std::uint8_t>(agent.SubKeys.size()));
    for (const TSubKey &key : agent.SubKeys) {
        WriteUInt32(stream, key.MasterKeys);
        WriteUInt32(stream, key.SlaveKeys);
        // The record of a sub-key is 12 bytes: the flag and three bytes of alignment.
        WriteBytes(stream, QByteArray(1, key.IsDetail ? 1 : 0) + QByteArray(3, 0));
    }
}

} // namespace

// The handler must have properties: the pointer is used untested, and WriteHeader checks it before
// the call. The fields carry no tags of their own, so a reader finds them by position alone.
void TLogStreamWriter::WriteProperties(QIODevice &stream) const
{
    const ILogProperties &properties = *FHandler.Properties();
    const TViewProps view = properties.GetViewProps();
    WriteByteValue(stream, std::uint8_t(view.Block.ViewType));
    WriteByteValue(stream, 0);
    WriteUInt16(stream, view.Block.PanelWidth);
    // Only the first byte of the option set is stored, here and for the builder below; an option
    // kept in a later byte would not reach the file.
    WriteByteValue(stream, view.Block.Options.bytes()[0]);
    WriteByteValue(stream, view.Block.FontSize);
    WriteLogText(stream, view.FontName);
    const TBuilderProps builder = properties.GetBuilderProps();
    WriteByteValue(stream, builder.Options.bytes()[0]);
    WriteByteValue(stream, builder.Indent);
    WriteByteValue(stream, builder.TypeLen);
    WriteByteValue(stream, std::uint8_t(FHandler.Header.Handler));
    FHandler.ToStream(stream);
    TAgentProps agents;
    // The call fills agents and returns the manager type, which is written first because it
    // decides what follows: mtSwitches adds the counted switch types, mtSections adds these and
    // the flag agent, and other types have the switch agent alone.
    const TManagerType manager = properties.GetAgentProps(agents);
    WriteByteValue(stream, std::uint8_t(manager));
    WriteAgent(stream, agents.SwitchAgent);
    if (manager == mtSwitches || manager == mtSections) {
        WriteByteValue(stream, CheckedNarrow<std::uint8_t>(agents.SwitchTypes.size()));
        for (const std::uint32_t types : agents.SwitchTypes)
            WriteUInt32(stream, types);
    }
    if (manager == mtSections)
        WriteAgent(stream, agents.FlagAgent);
    // Extra data comes last, whatever the manager type.
    if (agents.OnToStream)
        agents.OnToStream(stream);
}

// WriteBegin, WriteData and WriteClear each write a single tag byte and nothing else.
void TLogStreamWriter::WriteBegin()
{
    if (FStream)
        WriteByteValue(*FStream, tagBegin);
}

void TLogStreamWriter::WriteData()
{
    if (FStream)
        WriteByteValue(*FStream, tagData);
}

void TLogStreamWriter::WriteClear()
{
    if (FStream)
        WriteByteValue(*FStream, tagClear);
}

void TLogStreamWriter::WriteSysMsg(const QString &value)
{
    if (!FStream)
        return;
    WriteByteValue(*FStream, tagSysMsg);
    WriteLogText(*FStream, value);
}

// With an item, value is ignored and the item writes its own content after the tag; without one,
// value goes out as a text record.
void TLogStreamWriter::WriteItem(const QString &value, TLogItem *item)
{
    if (!FStream)
        return;
    // The record is built whole before it goes out, so that an item that cannot be written leaves no
    // half record behind.
    QByteArray record;
    // The buffer writes straight into record, so record is complete at the end without closing the
    // buffer.
    QBuffer buffer(&record);
    buffer.open(QIODevice::WriteOnly);
    if (item) {
        WriteByteValue(buffer, tagItem);
        item->ToStream(buffer);
    } else {
        WriteByteValue(buffer, tagText);
        WriteLogText(buffer, value);
    }
    WriteBytes(*FStream, record);
}
