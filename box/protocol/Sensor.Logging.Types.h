#pragma once

#include "foundation/logging/Logging.HandlerOf.h"

#include <array>
#include <mutex>

// The types of the box traffic log and its handler.

// What a line of the traffic log records. The detail types (ltDetail to ltValues) refer to the frame
// line (ltTransmit or ltReceive) they belong to.
MORV_ENUM(TLogType, ltNone, ltCreate, ltDestroy, ltBegin, ltEnd, ltOpen, ltClose, ltCommand, ltMode, ltLogin,
          ltLogout, ltInput, ltOutput, ltCancel, ltInCount, ltOutCount, ltTransmit, ltReceive, ltTransfer,
          ltStatistics, ltTickerTime, ltDetail, ltInfo, ltData, ltValues);
using TLogTypes = TEnumSetOf<TLogType>;
using TLogTypeStrings = TLogNames<TLogType>;

namespace SensorLog {
// The switches a log viewer offers for the traffic log, each standing for a set of log types.
MORV_ENUM(TLogSwitch, swNone, swTransmit, swReceive, swData, swValues, swInfo, swOutput, swInput, swBleTrans,
          swBleCount, swStatistics, swTicker, swLogging);
using TLogSwitches = TEnumSetOf<TLogSwitch>;
} // namespace SensorLog

// The kind of a login at the sensor service.
MORV_ENUM(TLoginType, ltNormal, ltConfig, ltStatus, ltPolling, ltMeasure, ltUpload, ltTicker, ltDebug,
          ltDebPoll);
using TLogTypeFlags = TEnumSetOf<TLoginType>;
using TLoginTypeStrings = TEnumsStrings<TLoginType, TLogTypeFlags, TEnumFilterPrefix>;

// The traffic log's handler. It knows which login kinds are logged in at the moment: a text bound to a
// login kind is kept only while that kind is logged in. The kinds are counted, so that two threads
// logged in with the same kind do not log each other out.
class TLogHandlerSensor : public TLogHandlerOf<TLogType, TLogTypes>
{
public:
    using TLogHandlerOf::TLogHandlerOf;
    // The log's thread ends before anything of this handler goes: its last drain calls the handler
    // while it is still whole.
    ~TLogHandlerSensor() override { Shutdown(); }

    // A text item of that type at level 0.
    TLogItemPtr AddString(TLogType type, const QString &value);
    // A text of type ltNone bound to the login kind (its flags hold the kind); nothing while the kind is
    // not logged in. Judged when the text is added: by the time the log's thread builds it, the login
    // may be over.
    void AddText(TLoginType loginType, const QString &value, std::uint32_t level);
    using TLogHandlerOf::AddText;

    void LoggedIn(TLoginType loginType);
    void LoggedOut(TLoginType loginType);
    // The kinds logged in at the moment.
    TLogTypeFlags LoginTypes() const;

    // The flags of an item bound to loginType.
    static std::uint32_t LoginFlags(TLoginType loginType) { return 1u << int(loginType); }

private:
    mutable std::mutex FLoginLock;
    std::array<int, TEnumInfo<TLoginType>::DeclaredCount> FLogins{};
};
