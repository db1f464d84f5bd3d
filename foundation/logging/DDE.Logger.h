#pragma once

#include "foundation/logging/Logging.Factory.h"
#include "foundation/logging/Logging.HandlerOf.h"

#include <QStringList>

class QDBusMessage;

// The log of the DDE traffic: its log types, its switches, the variable of its current handler, the
// items with their texts and the logger the DDE server side writes through. The DDE layer logs through
// DdeLog::TLogVar::Handler() while that holds an enabled handler.
namespace DdeLog {

MORV_ENUM(TLogType, ltNone, ltCall, ltReady, ltOpen, ltClose, ltMacro, ltAdvise, ltRequest, ltReceive, ltPoke,
          ltTransmit, ltEcho, ltQuery, ltInMsg, ltOutMsg);
using TLogTypes = TEnumSetOf<TLogType>;
MORV_ENUM(TLogSwitch, swNone, swTransfer, swEcho, swMessage, swQuery);
using TLogSwitches = TEnumSetOf<TLogSwitch>;

using TLogHandlerDDE = TLogHandlerOf<TLogType, TLogTypes>;
using TLogVar = TLogHandlerVar<TLogHandlerDDE>;

// The marks of the traffic's directions in place of the type names.
void RenameTypeStrings(TLogConfig &config);

// The state of a server conversation when an advised item's text is fetched for a notice: whether a
// notice waits for its acknowledgement (1) or not (0), how many changes wait behind it, the last bus
// error the conversation met (0: none) and the conversation's number.
struct TConvInfo
{
    int Status = 0;
    int ConvState = 0;
    int LastError = 0;
    std::uint32_t Conversation = 0;
};

// Every DDE item is a formatted text of level 0.
class TDdeLogItem : public TLogTextFmt
{
protected:
    TDdeLogItem(TLogType type, const QString &format, TLogArgs args);
};

// " === Open Morvellant [System] ===".
class TConnectItem : public TDdeLogItem
{
public:
    TConnectItem(TLogType type, const QString &appName, const QString &topic);
};

// The name left-aligned in 12 columns and a blank, so that the type's mark stands where it stands in
// message lines, then, but for an advise link, the data: each character's code in hexadecimal, then the
// text with control characters as '.'.
class TTransferItem : public TDdeLogItem
{
public:
    TTransferItem(TLogType type, const QString &data, const QString &name);
    // " 53 74 = 'St'"; " = ''" for no data.
    static QString Dump(const QString &data);
};

// The state of the conversation at an advise request, below the transfer columns.
class TQueryItem : public TDdeLogItem
{
public:
    TQueryItem(TLogType type, const TConvInfo &info);
};

// A bus message that reached a conversation: 13 blanks and the type's mark, then the method or signal
// it carries, or its message type as eight hexadecimal digits when it names none. An advise start adds
// its flags (the deferred and the acknowledged notices), an acknowledgement the item it acknowledges.
class TMessageItem : public TDdeLogItem
{
public:
    TMessageItem(TLogType type, const QDBusMessage &message);
    // The name of the message in the log.
    static QString MessageName(const QDBusMessage &message);
};

// The same message once the conversation handled it: head and name only.
class TMessageItemOut : public TDdeLogItem
{
public:
    TMessageItemOut(TLogType type, const QDBusMessage &message);
};

// What the DDE server side writes. Each operation does nothing, and creates no item, unless the DDE
// log handler exists and is enabled.
class TServerLogger
{
public:
    TServerLogger() = delete;

    static void LogConnect(TLogType type, const QString &appName, const QString &topic);
    static void LogTransfer(TLogType type, const QString &name, const QString &data);
    // The macro's lines joined by CR LF.
    static void LogMacro(const QString &topic, const QStringList &lines);
    static void LogQuery(const TConvInfo &info);
    static void LogMessage(const QDBusMessage &message);
    static void LogMessageOut(const QDBusMessage &message);
    // A handler failed after its client had the answer.
    static void LogException(const std::exception &error);
};

// The client side writes nothing to the traffic log; its operations keep the places where it would.
class TClientLogger
{
public:
    TClientLogger() = delete;

    static void LogConnect(TLogType, const QString &, const QString &) {}
    static void LogTransfer(TLogType, const QString &, const QString &, bool) {}
    static void LogAdvise(const QString &, bool) {}
};

// The flags of an advise start on the bus: notices without their text, notices the client acknowledges.
inline constexpr std::uint32_t AdviseNoData = 4;
inline constexpr std::uint32_t AdviseAckReq = 8;

} // namespace DdeLog
