/*
 * Turns frames, raw pages and events of the box traffic into log items: each constructor picks a
 * kind, a text or format, and the arguments or bytes, and leaves the rest to its base class.
 * Values are taken from the segment during construction, single fields through Record or straight
 * from Dat, byte ranges through DataBytes. One frame is spread over several items, which Detail
 * ties to the frame's line. A live-value reply does not say what it holds, so TLogSegmMessData
 * needs the request that TLogSegmMessRequ::Request read from the frame before it.
 */
#include "box/protocol/Sensor.Logging.Items.h"

#include <QCoreApplication>

namespace SensorLog {

namespace {

// The longest data length at which the header line still reads the two checksum bytes behind the
// data; above it, the length is not used as an index.
constexpr int MaxFrameData = 1030;

// Packs the detail type together with the type of its frame line, so the same item class serves
// sent and received frames.
TLogKind Detail(TLogType type, TLogType frame)
{
    return LogKind(type, frame);
}

// Reads a record of type R from the frame's data; a record that does not start at the first data
// byte needs the offset, as the clock does.
template <class R>
R Record(const TSegment &segment, std::size_t offset = 0)
{
    return segment.Get<R>(offset);
}

// Tests the bits from 0 to 7, so the names come in bit order; with no bit set the result is empty
// and the status lines show "[]".
QString StateNames(TZustand state)
{
    QStringList names;
    for (int bit = 0; bit < 8; ++bit)
        if (state.Has(TZustElem(bit)))
            names.append(EnumText<TEnumStrings<TZustElem, TEnumFilterPrefix>>(TZustElem(bit)));
    return names.join(QLatin1Char(','));
}

// Takes an int so that both a typed command and a raw data byte can be passed.
QString CommandName(int command)
{
    return EnumText<TEnumStrings<TAnweisung, TEnumFilterPrefix>>(TAnweisung(command));
}

QString JobOf(const TSegment &segment)
{
    return JobName(JobOfLetter(segment.Job, true));
}

} // namespace

// Copies the range, so a dump does not depend on how long the segment lives. Callers may pass Len
// minus a head size without checking it first, because a short frame simply gives an empty array.
QByteArray DataBytes(const TSegment &segment, int offset, int count)
{
    // The smallest of the three ends wins. With Len 10, offset 3 and count 7 the end is 10 and
    // seven bytes result; with Len 1, offset 2 and count -1 the end is 1, which lies before the
    // offset.
    const int end = std::min({offset + count, int(segment.Len), int(kDatensatzSize)});
    if (offset < 0 || end <= offset)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(segment.Dat.data()) + offset, end - offset);
}

TLogFabricate::TLogFabricate(TBoxType boxType)
    : TLogText(LogKind(ltCreate), QString::fromLatin1(BoxModel(boxType).Name), 0)
{}

// A negative level counts as 0 for the item, since the cast to unsigned would make it huge; the
// text still shows the level as given.
TLogLogin::TLogLogin(TLogType type, const QString &name, TLoginType loginType, int level)
    : TLogTextFmt(LogKind(type), QStringLiteral("(%s, %s, %d)"),
                  {name, EnumText<TLoginTypeStrings>(loginType), level}, std::uint32_t(std::max(level, 0)))
{}

TLogCommand::TLogCommand(TAnweisung command) : TLogText(LogKind(ltCommand), CommandName(command), 0)
{}

TLogMode::TLogMode(TModus mode)
    : TLogTextFmt(LogKind(ltMode), QStringLiteral("-------- %s --------"), {ModusCaption(mode)}, 0)
{}

TLogError::TLogError(const QString &message, TJob job)
    : TLogTextFmt(LogKind(ltNone), QStringLiteral("========== Error: %s (Job=%s)"), {message, JobName(job)},
                  0)
{
    SetDecoration(dtError);
}

// The translation is looked up when the item is created, and the count is filled into the
// translated format.
TLogErrorCount::TLogErrorCount(int count)
    : TLogTextFmt(LogKind(ltNone), QCoreApplication::translate("Sensor.Logging.Items", "| %d Fehler"),
                  {count}, 0)
{}

TLogTicker::TLogTicker(std::uint32_t milliseconds)
    : TLogTextFmt(LogKind(ltTickerTime), QStringLiteral("%dms"), {milliseconds}, 0)
{
    SetDecoration(dtTicker);
}

TLogCount::TLogCount(TLogType type, int count)
    : TLogTextFmt(LogKind(type), QStringLiteral(">> %d Bytes <<"), {count}, 0)
{}

// Passes offset and size on as given; the clipping of DataBytes applies to frames, not to pages.
TLogPage::TLogPage(TLogType type, const QByteArray &page, int offset, int size)
    : TLogDump(LogKind(type), page, offset, size, DumpHex, 0)
{}

// The checksum lies directly behind the data, low byte first, and is shown in decimal with at
// least four digits: bytes 0x34 and 0x12 give 0x1234, shown as 4660, and bytes 5 and 0 give 0005.
// A length above MaxFrameData shows question marks instead, since the index would come from an
// implausible length.
TLogSegmInfo::TLogSegmInfo(const TSegment &segment, TLogType frame, int position)
    : TLogTextFmt(
          Detail(ltInfo, frame), QStringLiteral("Num=%.3u, Job=%s, Pos=%.2u, Len=%.4u, CRC=%s"),
          {segment.Num, QString(QChar::fromLatin1(segment.Job)), position, segment.Len,
           segment.Len > MaxFrameData
               ? QStringLiteral("??  ")
               : QStringLiteral("%1").arg(segment.Dat[segment.Len] | (segment.Dat[segment.Len + 1] << 8), 4,
                                          10, QLatin1Char('0'))},
          0)
{}

TLogSegmJob::TLogSegmJob(const TSegment &segment, TLogType frame)
    : TLogText(Detail(ltDetail, frame), JobOf(segment), 0)
{}

TLogSegmOp::TLogSegmOp(const TSegment &segment, TLogType frame)
    : TLogText(Detail(ltDetail, frame), OpToStr(TOp(segment.Dat[0])), 0)
{}

TLogSegmStatus::TLogSegmStatus(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("%s [%s]"),
                  {ModusCaption(Record<TStatusOTR2>(segment).Modus),
                   StateNames(Record<TStatusOTR2>(segment).Zustand)},
                  0)
{}

// Dumps what follows the first two data bytes; a frame of two bytes or fewer gives an empty dump.
TLogSegmStatusExt::TLogSegmStatusExt(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltData, frame), DataBytes(segment, 2, segment.Len - 2), DumpHex, 0)
{}

TLogSegmStatus2::TLogSegmStatus2(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("%s [%s] Batt=%d Conf=%.4x Err=%d"),
                  {EnumText<TEnumStrings<TModeOT3, TEnumFilterPrefixNum>>(Record<TStatusOT3>(segment).Mode),
                   StateNames(Record<TStatusOT3>(segment).Zustand), Record<TStatusOT3>(segment).Battery,
                   Record<TStatusOT3>(segment).Config, Record<TStatusOT3>(segment).Error},
                  0)
{}

TLogSegmVersion::TLogSegmVersion(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltDetail, frame), QStringLiteral("Box: %s, Prot: %s, Sensor: %s"),
                  {SoftVersionToStr(Record<TBoxVersion>(segment)),
                   ProtVersionToStr(Record<TBoxVersion>(segment)),
                   IdToStr(Record<TBoxVersion>(segment).BoxID, true)},
                  0)
{}

// Format and arguments hang on the same test, so the number of placeholders matches the number of
// arguments. A value that is present but empty still gives "name = ".
TLogSegmConfig::TLogSegmConfig(TLogType frame, const QString &name, const std::optional<QString> &value)
    : TLogTextFmt(Detail(ltData, frame), value ? QStringLiteral("%s = %s") : QStringLiteral("%s"),
                  value ? TLogArgs{name, *value} : TLogArgs{name}, 0)
{}

// The parameter's number is the pair of bytes behind the first one: bytes 3 and 7 show as
// "Parameter (3.7)". TLogSegmConfigValue continues at byte 3.
TLogSegmConfigParam::TLogSegmConfigParam(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Parameter (%d.%d)"),
                  {segment.Dat[1], segment.Dat[2]}, 0)
{}

TLogSegmConfigValue::TLogSegmConfigValue(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltData, frame), DataBytes(segment, 3, segment.Len - 3), DumpHex, 0)
{}

TLogSegmCommand::TLogSegmCommand(const TSegment &segment, TLogType frame)
    : TLogText(Detail(ltDetail, frame), CommandName(segment.Dat[0]), 0)
{}

TLogSegmCmdParam::TLogSegmCmdParam(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltDetail, frame), QStringLiteral("%s (%d)"),
                  {CommandName(segment.Dat[0]), Record<TAuftrag>(segment).Parameter}, 0)
{}

// The time record is read at kOpDataOffset, behind the operation byte, not at the start of the
// data. Padding keeps the columns even: month 3 shows as 03 and ticker 42 as 042.
TLogSegmClock::TLogSegmClock(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Clock = %d.%.2d.%.2d %.2d:%.2d:%.2d.%.3d"),
                  {Record<TZeit>(segment, kOpDataOffset).Jahr, Record<TZeit>(segment, kOpDataOffset).Monat,
                   Record<TZeit>(segment, kOpDataOffset).Tag, Record<TZeit>(segment, kOpDataOffset).Stunde,
                   Record<TZeit>(segment, kOpDataOffset).Minute,
                   Record<TZeit>(segment, kOpDataOffset).Sekunde,
                   Record<TZeit>(segment, kOpDataOffset).Ticker},
                  0)
{}

TLogSegmCalib::TLogSegmCalib(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltData, frame), DataBytes(segment, 1, segment.Len - 1), DumpHex, 0)
{}

TLogSegmDirect::TLogSegmDirect(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltData, frame), DataBytes(segment, 1, segment.Len - 1), DumpHex, 0)
{}

// The byte is cast without a range check; a value outside the known requests ends in the default
// branch of MessText.
TMessAnf TLogSegmMessRequ::Request(const TSegment &segment)
{
    return TMessAnf(segment.Dat[0]);
}

TLogSegmMessRequ::TLogSegmMessRequ(const TSegment &segment, TLogType frame)
    : TLogText(Detail(ltDetail, frame), EnumText<TEnumStrings<TMessAnf, TEnumFilterPrefix>>(Request(segment)),
               0)
{}

// The text of a live value as the request asked for it: format and arguments in one place, so that
// they cannot drift apart.
std::pair<QString, TLogArgs> TLogSegmMessData::MessText(const TMessung &value, TMessAnf request)
{
    // The same record fields mean different things depending on the request, so the request alone
    // decides on scaling and format.
    switch (request) {
    case maKraft:
    case maDirekt:
        // Messwert counts in sixteenths here: 40 shows as 2.5. The divisor is a floating-point
        // number, because an integer division would lose the fraction. Rohwert is shown unscaled.
        return {QStringLiteral("%.1f <%d>"), {value.Messwert / 16.0, value.Rohwert}};
    case maWeg:
        return {QStringLiteral("%d <%d>"), {value.Messwert, value.Rohwert}};
    case maErgebnis:
        // Three scales meet in this line: the peak force is divided by 16, Pulsdauer by 1000, so
        // that 1500 shows as 1.5, and the other two values stay as they are.
        return {QStringLiteral("%.1f; %d; %.1f; %d"),
                {value.Spitzenkraft() / 16.0, value.Spitzenweg(), value.Pulsdauer / 1000.0, value.Bewertung}};
    case maWege:
        return {QStringLiteral("%d; %d"), {value.Messwert, value.Rohwert}};
    case maMaximum:
        return {QStringLiteral("%.1f; %.1f"), {value.Messwert / 16.0, value.Rohwert / 16.0}};
    default:
        // For any other request the format is empty and has no arguments, so the item carries an
        // empty text.
        return {};
    }
}

// Delegates so that MessText runs once and its pair supplies both the format and the arguments.
TLogSegmMessData::TLogSegmMessData(const TSegment &segment, TLogType frame, TMessAnf request)
    : TLogSegmMessData(frame, MessText(Record<TMessung>(segment), request))
{}

TLogSegmMessData::TLogSegmMessData(TLogType frame, std::pair<QString, TLogArgs> text)
    : TLogTextFmt(Detail(ltDetail, frame), text.first, std::move(text.second), 0)
{}

TLogSegmVerlaufRequ::TLogSegmVerlaufRequ(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Index=%d Component=%d Compressed=%s"),
                  {Record<TKompAnf>(segment).Index, Record<TKompAnf>(segment).Komponente,
                   Record<TKompAnf>(segment).Komprimiert},
                  0)
{}

TLogSegmVerlaufHead::TLogSegmVerlaufHead(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Codec=%d"), {segment.Dat[0]}, 0)
{}

// The first byte, shown as the codec by TLogSegmVerlaufHead, also selects the dump: 0 means plain
// 16-bit values, so Len 9 gives four of them, and anything else is shown as hexadecimal bytes.
TLogSegmVerlaufData::TLogSegmVerlaufData(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltValues, frame), DataBytes(segment, 1, segment.Len - 1),
               segment.Dat[0] != 0 ? DumpHex : DumpSmall, 0)
{}

// Len in the text is the number of 16-bit values behind the four-byte head, not the frame's
// length: 24 bytes of data give (24 - 4) / 2 = 10.
TLogSegmStreamHead::TLogSegmStreamHead(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Nr=%d Av=%d Len=%d"),
                  {Record<TStreamHead>(segment).Number, Record<TStreamHead>(segment).Available,
                   (int(segment.Len) - 4) / 2},
                  0)
{}

// Starts behind the same four bytes that TLogSegmStreamHead subtracts; the two must change
// together.
TLogSegmStreamData::TLogSegmStreamData(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltValues, frame), DataBytes(segment, 4, segment.Len - 4), DumpSmall, 0)
{}

TLogSegmBlockRequ::TLogSegmBlockRequ(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Nr=%d Len=%d"),
                  {Record<TMessBlock>(segment).Number, Record<TMessBlock>(segment).Len}, 0)
{}

// The head takes three bytes here, one fewer than in a stream frame, so 23 bytes of data give 10
// values. TLogSegmBlockData skips the same three.
TLogSegmBlockHead::TLogSegmBlockHead(const TSegment &segment, TLogType frame)
    : TLogTextFmt(
          Detail(ltData, frame), QStringLiteral("Nr=%d Val=%d Len=%d"),
          {Record<TMissHead>(segment).Number, Record<TMissHead>(segment).Valid, (int(segment.Len) - 3) / 2},
          0)
{}

TLogSegmBlockData::TLogSegmBlockData(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltValues, frame), DataBytes(segment, 3, segment.Len - 3), DumpSmall, 0)
{}

// Reads the same head record as a stream frame, but shows no value count.
TLogSegmContinue::TLogSegmContinue(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("Nr=%d Av=%d"),
                  {Record<TStreamHead>(segment).Number, Record<TStreamHead>(segment).Available}, 0)
{}

// There is no head to skip: the dump covers the data from its first byte.
TLogSegmResult::TLogSegmResult(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltValues, frame), DataBytes(segment, 0, segment.Len), DumpSmall, 0)
{}

TLogSegmDelete::TLogSegmDelete(const TSegment &segment, TLogType frame)
    : TLogTextFmt(Detail(ltData, frame), QStringLiteral("%s Ix=%d"),
                  {EnumText<TEnumStrings<TLoeschObj, TEnumFilterPrefix>>(Record<TLoeschen>(segment).Objekt),
                   Record<TLoeschen>(segment).Nummer},
                  0)
{}

// Uses the first two bytes, object and index; TLogSegmDownloadData dumps what follows them.
TLogSegmDownloadHead::TLogSegmDownloadHead(const TSegment &segment, TLogType frame)
    : TLogTextFmt(
          Detail(ltData, frame), QStringLiteral("%s Ix=%d"),
          {EnumText<TEnumStrings<TDownload, TEnumFilterPrefix>>(TDownload(segment.Dat[0])), segment.Dat[1]},
          0)
{}

TLogSegmDownloadData::TLogSegmDownloadData(const TSegment &segment, TLogType frame)
    : TLogDump(Detail(ltValues, frame), DataBytes(segment, 2, segment.Len - 2), DumpSmall, 0)
{}

// The rest of a long reply comes as plain bytes without a segment, so the frame type is fixed to
// ltReceive.
TLogInputInfo::TLogInputInfo(int size)
    : TLogTextFmt(Detail(ltInfo, ltReceive), QStringLiteral("Len=%.4u"), {size}, 0)
{}

TLogInputData::TLogInputData(const QByteArray &data, int offset, int size)
    : TLogDump(Detail(ltValues, ltReceive), data, offset, size, DumpHex, 0)
{}

TLogTime::TLogTime(std::uint32_t milliseconds, TLogType frame)
    : TLogTextFmt(Detail(ltDetail, frame), QStringLiteral("{%dms}"), {milliseconds}, 0)
{}

// Uses the bare frame type instead of Detail, which makes this a line of its own and not a detail
// of the frame.
TLogSegment::TLogSegment(TLogType frame) : TLogBlank(LogKind(frame), 0)
{}

TLogInput::TLogInput() : TLogBlank(LogKind(ltReceive), 0)
{}

} // namespace SensorLog
