#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Logging.Types.h"

#include <optional>
#include <utility>

// The lines of the box traffic log, one class per kind. The items of a frame are details of the frame's
// line (ltTransmit for a sent frame, ltReceive for a received one) and are merged into it by a text log;
// TLogSegment closes the frame's entry. Dumps use the formats the log registers: 1 hexadecimal bytes,
// 2 signed 16-bit values.
//
// Frame items read only the data the frame's length covers, and never beyond the record.
namespace SensorLog {

inline constexpr std::uint8_t DumpHex = 1;
inline constexpr std::uint8_t DumpSmall = 2;

// The bytes of the frame's data from offset on, count of them, cut to the data area.
QByteArray DataBytes(const TSegment &segment, int offset, int count);

class TLogFabricate : public TLogText
{
public:
    explicit TLogFabricate(TBoxType boxType);
};

// "(name, kind, level)" as ltLogin or ltLogout, at the login's level.
class TLogLogin : public TLogTextFmt
{
public:
    TLogLogin(TLogType type, const QString &name, TLoginType loginType, int level);
};

class TLogCommand : public TLogText
{
public:
    explicit TLogCommand(TAnweisung command);
};

class TLogMode : public TLogTextFmt
{
public:
    explicit TLogMode(TModus mode);
};

class TLogError : public TLogTextFmt
{
public:
    TLogError(const QString &message, TJob job);
};

class TLogErrorCount : public TLogTextFmt
{
public:
    explicit TLogErrorCount(int count);
};

class TLogTicker : public TLogTextFmt
{
public:
    explicit TLogTicker(std::uint32_t milliseconds);
};

// ltInCount or ltOutCount.
class TLogCount : public TLogTextFmt
{
public:
    TLogCount(TLogType type, int count);
};

// Part of a page of raw bytes: ltInput, ltOutput or ltCancel.
class TLogPage : public TLogDump
{
public:
    TLogPage(TLogType type, const QByteArray &page, int offset, int size);
};

// The header line of a frame: number, job letter, position in the read page, length, checksum.
class TLogSegmInfo : public TLogTextFmt
{
public:
    TLogSegmInfo(const TSegment &segment, TLogType frame, int position);
};

class TLogSegmJob : public TLogText
{
public:
    TLogSegmJob(const TSegment &segment, TLogType frame);
};

class TLogSegmOp : public TLogText
{
public:
    TLogSegmOp(const TSegment &segment, TLogType frame);
};

class TLogSegmStatus : public TLogTextFmt
{
public:
    TLogSegmStatus(const TSegment &segment, TLogType frame);
};

class TLogSegmStatusExt : public TLogDump
{
public:
    TLogSegmStatusExt(const TSegment &segment, TLogType frame);
};

class TLogSegmStatus2 : public TLogTextFmt
{
public:
    TLogSegmStatus2(const TSegment &segment, TLogType frame);
};

class TLogSegmVersion : public TLogTextFmt
{
public:
    TLogSegmVersion(const TSegment &segment, TLogType frame);
};

// A configuration parameter named by the firmware's symbols: "name = value" or the name alone.
class TLogSegmConfig : public TLogTextFmt
{
public:
    TLogSegmConfig(TLogType frame, const QString &name, const std::optional<QString> &value);
};

class TLogSegmConfigParam : public TLogTextFmt
{
public:
    TLogSegmConfigParam(const TSegment &segment, TLogType frame);
};

class TLogSegmConfigValue : public TLogDump
{
public:
    TLogSegmConfigValue(const TSegment &segment, TLogType frame);
};

class TLogSegmCommand : public TLogText
{
public:
    TLogSegmCommand(const TSegment &segment, TLogType frame);
};

class TLogSegmCmdParam : public TLogTextFmt
{
public:
    TLogSegmCmdParam(const TSegment &segment, TLogType frame);
};

class TLogSegmClock : public TLogTextFmt
{
public:
    TLogSegmClock(const TSegment &segment, TLogType frame);
};

class TLogSegmCalib : public TLogDump
{
public:
    TLogSegmCalib(const TSegment &segment, TLogType frame);
};

class TLogSegmDirect : public TLogDump
{
public:
    TLogSegmDirect(const TSegment &segment, TLogType frame);
};

class TLogSegmMessRequ : public TLogText
{
public:
    TLogSegmMessRequ(const TSegment &segment, TLogType frame);
    // The request of the frame, for the reply that follows.
    static TMessAnf Request(const TSegment &segment);
};

// A live-value reply, read as the request asked for.
class TLogSegmMessData : public TLogTextFmt
{
public:
    TLogSegmMessData(const TSegment &segment, TLogType frame, TMessAnf request);

private:
    TLogSegmMessData(TLogType frame, std::pair<QString, TLogArgs> text);
    static std::pair<QString, TLogArgs> MessText(const TMessung &value, TMessAnf request);
};

class TLogSegmVerlaufRequ : public TLogTextFmt
{
public:
    TLogSegmVerlaufRequ(const TSegment &segment, TLogType frame);
};

class TLogSegmVerlaufHead : public TLogTextFmt
{
public:
    TLogSegmVerlaufHead(const TSegment &segment, TLogType frame);
};

class TLogSegmVerlaufData : public TLogDump
{
public:
    TLogSegmVerlaufData(const TSegment &segment, TLogType frame);
};

class TLogSegmStreamHead : public TLogTextFmt
{
public:
    TLogSegmStreamHead(const TSegment &segment, TLogType frame);
};

class TLogSegmStreamData : public TLogDump
{
public:
    TLogSegmStreamData(const TSegment &segment, TLogType frame);
};

class TLogSegmBlockRequ : public TLogTextFmt
{
public:
    TLogSegmBlockRequ(const TSegment &segment, TLogType frame);
};

class TLogSegmBlockHead : public TLogTextFmt
{
public:
    TLogSegmBlockHead(const TSegment &segment, TLogType frame);
};

class TLogSegmBlockData : public TLogDump
{
public:
    TLogSegmBlockData(const TSegment &segment, TLogType frame);
};

class TLogSegmContinue : public TLogTextFmt
{
public:
    TLogSegmContinue(const TSegment &segment, TLogType frame);
};

class TLogSegmResult : public TLogDump
{
public:
    TLogSegmResult(const TSegment &segment, TLogType frame);
};

class TLogSegmDelete : public TLogTextFmt
{
public:
    TLogSegmDelete(const TSegment &segment, TLogType frame);
};

class TLogSegmDownloadHead : public TLogTextFmt
{
public:
    TLogSegmDownloadHead(const TSegment &segment, TLogType frame);
};

class TLogSegmDownloadData : public TLogDump
{
public:
    TLogSegmDownloadData(const TSegment &segment, TLogType frame);
};

// The size line and the bytes of the rest of a long reply.
class TLogInputInfo : public TLogTextFmt
{
public:
    explicit TLogInputInfo(int size);
};

class TLogInputData : public TLogDump
{
public:
    TLogInputData(const QByteArray &data, int offset, int size);
};

// "{n ms}": the reply time.
class TLogTime : public TLogTextFmt
{
public:
    TLogTime(std::uint32_t milliseconds, TLogType frame);
};

// The empty line of the frame's own type that closes its entry.
class TLogSegment : public TLogBlank
{
public:
    explicit TLogSegment(TLogType frame);
};

// The empty line that closes the entry of a long reply's rest.
class TLogInput : public TLogBlank
{
public:
    TLogInput();
};

} // namespace SensorLog
