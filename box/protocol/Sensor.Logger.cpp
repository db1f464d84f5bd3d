/*
 * Turns the frames, raw bytes and events of the box conversations into log items and hands them to
 * one process-wide handler. Calls that log first fetch the handler through Active and do nothing
 * when it is missing or disabled. Items are added under a single lock, which also guards the
 * remembered modes, logins, last measuring request and ticker stamp. Order matters in two places:
 * a measuring reply is shown by the request logged before it, and a logout must run on the thread
 * of its login. While a TLogSecret lives, frames and buffers of its thread are masked and pages
 * are reduced to byte counts.
 */
#include "box/protocol/Sensor.Logger.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logging.Items.h"
#include "box/protocol/Sensor.Symbols.h"
#include "foundation/base/TimeLogging.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace SensorLog;

namespace {

// Each caller loads its own reference, so a handler replaced by SetHandler stays alive until the
// calls still using it have finished.
std::atomic<std::shared_ptr<TLogHandlerSensor>> g_handler;

// What the facade remembers between calls, shared by both slots and every thread.
struct TLoggerState
{
    // Guards the fields below as well as the adding of items. It is not recursive: code that holds
    // it must call the handler directly, since AddOne and AddAll would lock it again and hang.
    std::mutex Lock;
    // Indexed by sensor number. smUndef means that no mode has been logged yet, so the next real
    // one is written.
    std::array<TModus, 2> LastMode{smUndef, smUndef};
    // A login and the log it was logged in, which its logout tells, whether or not it is still open.
    struct TLogin
    {
        TLoginType Kind;
        // Weak, so that an open login does not keep a replaced log alive.
        std::weak_ptr<TLogHandlerSensor> Log;
    };
    // One stack per thread with the innermost login at the back. A stack that runs empty is
    // erased, so an entry found here has at least one login.
    std::map<std::thread::id, std::vector<TLogin>> Logins;
    std::uint32_t TickerStamp = 0;
    // Set by Output for jobMessung and read by Input to show the reply.
    TMessAnf LastRequest = maKeine;
};

TLoggerState &State()
{
    static TLoggerState state;
    return state;
}

// The secrets of the exchanges running on this thread (TLogSecret).
thread_local std::vector<QByteArray> t_secrets;

// Overwrites every occurrence of a secret of this thread in data.
void Blank(uint8_t *data, int size)
{
    // The view shares the memory of data without copying it, so each search already sees the bytes
    // starred out before.
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    // A search goes on behind the last hit: a secret of 4 bytes found at 10 is next looked for
    // from 14. An empty secret starts at -1 and is skipped, because it would match everywhere
    // without moving forward.
    for (const QByteArray &secret : t_secrets)
        for (qsizetype at = secret.isEmpty() ? -1 : view.indexOf(secret); at >= 0;
             at = view.indexOf(secret, at + secret.size()))
            std::fill_n(data + at, secret.size(), uint8_t('*'));
}

// The frame as the log may show it.
TSegment Shown(const TSegment &segment)
{
    // Masks a copy, so the caller's frame keeps its real bytes.
    TSegment shown = segment;
    // Len may exceed the data area: with a Len of 2000 only the 1032 bytes that exist are
    // searched.
    if (!t_secrets.empty())
        Blank(shown.Dat.data(), std::min<int>(shown.Len, int(shown.Dat.size())));
    return shown;
}

// The open and enabled log, or none.
std::shared_ptr<TLogHandlerSensor> Active()
{
    std::shared_ptr<TLogHandlerSensor> handler = g_handler.load();
    // A disabled handler is returned as none, so callers need a single test.
    if (handler && !handler->Enabled())
        handler.reset();
    return handler;
}

using TItems = std::vector<std::unique_ptr<TLogItem>>;

template <class T, class... A>
void Append(TItems &items, A &&...args)
{
    items.push_back(std::make_unique<T>(std::forward<A>(args)...));
}

// Every item goes to the log under the facade's lock, so that the items of one call stay together:
// a line of another thread between a frame's details would take them as its own.
void AddAll(TLogHandlerSensor &handler, TItems items)
{
    const std::lock_guard lock(State().Lock);
    handler.AddItems(std::move(items));
}

// A single line takes the lock too, otherwise it could land between the items of a frame that
// another thread is adding.
void AddOne(TLogHandlerSensor &handler, std::unique_ptr<TLogItem> item)
{
    const std::lock_guard lock(State().Lock);
    handler.AddItem(std::move(item));
}

void AddString(TLogType type, const QString &value)
{
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<TLogText>(LogKind(type), value, 0));
}

// Format and arguments are passed on separately; the text is not put together here.
void AddFormatted(TLogType type, const QString &format, TLogArgs args)
{
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<TLogTextFmt>(LogKind(type), format, std::move(args), 0));
}

// Copies the whole page, so the item does not depend on a buffer the caller may fill again.
QByteArray PageBytes(const std::array<uint8_t, 100> &page)
{
    return QByteArray(reinterpret_cast<const char *>(page.data()), int(page.size()));
}

void LogPage(TLogType type, const std::array<uint8_t, 100> &page, int offset, int size)
{
    const auto handler = Active();
    // An empty part, or one that starts outside the page, leaves no line.
    if (!handler || size <= 0 || offset < 0 || offset >= int(page.size()))
        return;
    // Cuts the part at the end of the page: offset 90 with size 20 shows 10 bytes.
    const int shown = std::min(size, int(page.size()) - offset);
    // A secret may be split over two pages, where a search for the whole of it finds nothing. So
    // only the byte count is logged; cancelled bytes count as input.
    if (!t_secrets.empty()) {
        AddOne(*handler, std::make_unique<TLogCount>(type == ltOutput ? ltOutCount : ltInCount, shown));
        return;
    }
    TItems items;
    Append<TLogPage>(items, type, PageBytes(page), offset, shown);
    AddAll(*handler, std::move(items));
}

// The configuration value of a read or written parameter, named by the firmware's symbols when they
// know the address.
void AppendConfigValue(TItems &items, const TSegment &segment, TLogType frame, bool conf3,
                       ISymbolLookup *symbols)
{
    // Builds the lookup address from the parameter and index bytes behind the operation byte:
    // parameter 2 with index 3 gives 131072 + 768 = 131840.
    const int address = segment.Dat[1] * 65536 + segment.Dat[2] * 256;
    const std::optional<TSymbolView> symbol = symbols ? symbols->FindConfig(address, conf3) : std::nullopt;
    // Without a lookup or a known symbol the raw parameter is shown. The value follows only from
    // length 4 on, since operation, parameter and index take the first three bytes.
    if (!symbol) {
        Append<TLogSegmConfigParam>(items, segment, frame);
        if (segment.Len >= 4)
            Append<TLogSegmConfigValue>(items, segment, frame);
        return;
    }
    std::optional<QString> value;
    // A frame that ends after the index, such as a plain read request, leaves value unset and
    // shows just the name. Otherwise the bytes are limited to what the frame holds: a symbol of 4
    // bytes in a frame of length 5 yields 2.
    if (segment.Len > 3) {
        const QByteArray bytes = DataBytes(segment, 3, std::min(symbol->Size, int(segment.Len) - 3));
        if (!bytes.isEmpty() && symbol->ValueText)
            value = symbol->ValueText(bytes);
    }
    Append<TLogSegmConfig>(items, frame, symbol->Name, value);
}

// The job line and, for the read/write jobs, the operation and what it carries.
void AppendJobDetails(TItems &items, const TSegment &segment, TLogType frame, ISymbolLookup *symbols)
{
    // Accepts both letter cases because requests and replies come through here: 'K' (0x4B) and 'k'
    // (0x6B) both give job 11, jobKonfig.
    const TJob job = JobOfLetter(segment.Job, true);
    Append<TLogSegmJob>(items, segment, frame);
    if (!IsOpJob(job))
        return;
    Append<TLogSegmOp>(items, segment, frame);
    // Handled before the length test below, because AppendConfigValue makes its own checks on
    // short frames.
    if (job == jobKonfig || job == jobKonfig2) {
        AppendConfigValue(items, segment, frame, job == jobKonfig2, symbols);
        return;
    }
    // Length 1 is the operation byte alone, with nothing behind it to show.
    if (segment.Len <= 1)
        return;
    if (job == jobUhr)
        Append<TLogSegmClock>(items, segment, frame);
    else if (job == jobKalib)
        Append<TLogSegmCalib>(items, segment, frame);
    else if (job == jobDirekt)
        Append<TLogSegmDirect>(items, segment, frame);
}

} // namespace

// A null handler is accepted and ends logging until another is set. Open logins stay on their
// stacks and still refer to the log they were made in.
void TLogger::SetHandler(std::shared_ptr<TLogHandlerSensor> handler)
{
    std::shared_ptr<TLogHandlerSensor> previous;
    {
        // The modes were logged into the log that goes: the new one shows each slot's mode once again.
        const std::lock_guard lock(State().Lock);
        State().LastMode = {smUndef, smUndef};
        previous = g_handler.exchange(std::move(handler));
    }
    // A log freed here drains its queue first; the other threads need not wait for that.
    previous.reset();
}

std::shared_ptr<TLogHandlerSensor> TLogger::Handler()
{
    // Returns the handler even while it is disabled, unlike Active.
    return g_handler.load();
}

void TLogger::Message(const QString &value)
{
    AddString(ltNone, value);
}

void TLogger::MessageFmt(const QString &format, TLogArgs args)
{
    AddFormatted(ltNone, format, std::move(args));
}

void TLogger::Text(TLoginType loginType, const QString &value)
{
    if (const auto handler = Active()) {
        const std::lock_guard lock(State().Lock);
        handler->AddText(loginType, value, 0);
    }
}

void TLogger::Statistics(const QString &value)
{
    AddString(ltStatistics, value);
}

void TLogger::Fabricate(TBoxType boxType)
{
    const auto handler = Active();
    if (!handler)
        return;
    const std::lock_guard lock(State().Lock);
    // Forgets the modes of both slots, so the next Mode call for each is written even if its value
    // is unchanged.
    State().LastMode = {smUndef, smUndef};
    handler->AddItem(std::make_unique<TLogFabricate>(boxType));
}

void TLogger::Discreate(const QString &name)
{
    AddString(ltDestroy, name);
}

void TLogger::Open(const QString &name)
{
    const auto handler = Active();
    if (!handler)
        return;
    const std::lock_guard lock(State().Lock);
    // The result is dropped; the call is made for its effect on TickerStamp, so that the next
    // Ticker counts from here.
    TicksSinceRestart(State().TickerStamp);
    handler->AddItem(std::make_unique<TLogText>(LogKind(ltBegin), name, 0));
}

void TLogger::Close(const QString &name)
{
    const auto handler = Active();
    if (!handler)
        return;
    // Error count, end line and blank line go in with one call, so no other thread can write
    // between them.
    TItems items;
    Append<TLogErrorCount>(items, handler->ErrorCount());
    Append<TLogText>(items, LogKind(ltEnd), name, 0);
    Append<TLogBlank>(items, LogKind(ltNone), 0);
    AddAll(*handler, std::move(items));
}

void TLogger::OpenPort(const QString &name)
{
    AddString(ltOpen, name);
}

void TLogger::ClosePort(const QString &name)
{
    AddString(ltClose, name);
}

void TLogger::Login(const QString &name, TLoginType loginType, int level)
{
    const auto handler = Active();
    if (!handler)
        return;
    handler->LoggedIn(loginType);
    const std::lock_guard lock(State().Lock);
    handler->AddItem(std::make_unique<TLogLogin>(ltLogin, name, loginType, level));
    // Logout is not told the login kind; it takes it from this entry, which is filed under the
    // calling thread.
    State().Logins[std::this_thread::get_id()].push_back({loginType, handler});
}

void TLogger::Logout(const QString &name, int level)
{
    // A negative level returns before the stack is touched, so the thread's logins stay as they
    // are.
    if (level < 0)
        return;
    // Declared outside the locked block, so that LoggedOut, and the release of a log that has no
    // other owner, happen after the lock is free.
    std::shared_ptr<TLogHandlerSensor> log;
    TLoginType loginType = ltNormal;
    {
        // Popped even while the log is disabled, so that a logout never takes the kind of an older login.
        const std::lock_guard lock(State().Lock);
        const auto found = State().Logins.find(std::this_thread::get_id());
        if (found == State().Logins.end())
            return;
        // The innermost login goes first: after logins of ltNormal and then ltStatus, the first
        // logout gets ltStatus and the second ltNormal.
        loginType = found->second.back().Kind;
        log = found->second.back().Log.lock();
        found->second.pop_back();
        if (found->second.empty())
            State().Logins.erase(found);
        if (!log)
            return;
        // The line is written only if the login's log is still the active one. LoggedOut below is
        // told even when it has been disabled or replaced.
        if (log == Active())
            log->AddItem(std::make_unique<TLogLogin>(ltLogout, name, loginType, level));
    }
    log->LoggedOut(loginType);
}

void TLogger::Command(TAnweisung value)
{
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<SensorLog::TLogCommand>(value));
}

void TLogger::Mode(TModus mode, TSensorNum sensorNum)
{
    const auto handler = Active();
    // The number indexes LastMode, so sensors beyond snRef are turned away before the access.
    if (!handler || sensorNum > snRef)
        return;
    const std::lock_guard lock(State().Lock);
    TModus &last = State().LastMode[sensorNum];
    // Only changes are logged; repeated reports of the same mode add no lines.
    if (last == mode)
        return;
    last = mode;
    handler->AddItem(std::make_unique<TLogMode>(mode));
}

void TLogger::Write(const std::array<uint8_t, 100> &page, int size)
{
    LogPage(ltOutput, page, 0, size);
}

void TLogger::Read(const std::array<uint8_t, 100> &page, int size)
{
    LogPage(ltInput, page, 0, size);
}

void TLogger::Read(const std::array<uint8_t, 100> &page, int offset, int size)
{
    LogPage(ltInput, page, offset, size);
}

void TLogger::Cancel(const std::array<uint8_t, 100> &page, int size)
{
    LogPage(ltCancel, page, 0, size);
}

void TLogger::Cancel(const std::array<uint8_t, 100> &page, int offset, int size)
{
    LogPage(ltCancel, page, offset, size);
}

void TLogger::Write(int count)
{
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<TLogCount>(ltOutCount, count));
}

void TLogger::Read(int count)
{
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<TLogCount>(ltInCount, count));
}

void TLogger::Output(const TSegment &sent, ISymbolLookup *symbols)
{
    const auto handler = Active();
    if (!handler)
        return;
    // Masked before any item is built, so the items below are made from the masked copy.
    const TSegment segment = Shown(sent);
    TItems items;
    Append<TLogSegmInfo>(items, segment, ltTransmit, 0);
    AppendJobDetails(items, segment, ltTransmit, symbols);
    // Held from here to AddItems because the switch writes LastRequest. For that reason the items
    // go straight to the handler and not through AddAll.
    const std::lock_guard lock(State().Lock);
    switch (JobOfLetter(segment.Job, true)) {
    case jobKomprim:
        Append<TLogSegmVerlaufRequ>(items, segment, ltTransmit);
        break;
    case jobLoeschen:
        Append<TLogSegmDelete>(items, segment, ltTransmit);
        break;
    case jobAuftrag:
        // Length 1 is a bare command; a longer frame also carries parameters.
        if (segment.Len == 1)
            Append<TLogSegmCommand>(items, segment, ltTransmit);
        else
            Append<TLogSegmCmdParam>(items, segment, ltTransmit);
        break;
    case jobMessung:
        Append<TLogSegmMessRequ>(items, segment, ltTransmit);
        // Kept for Input, which hands it to the item showing the measuring reply. It is updated
        // only while a log is active.
        State().LastRequest = TLogSegmMessRequ::Request(segment);
        break;
    case JobMessdaten:
        Append<TLogSegmDownloadHead>(items, segment, ltTransmit);
        Append<TLogSegmDownloadData>(items, segment, ltTransmit);
        break;
    case jobMessblock:
        Append<TLogSegmBlockRequ>(items, segment, ltTransmit);
        break;
    default:
        break;
    }
    Append<TLogSegment>(items, ltTransmit);
    handler->AddItems(std::move(items));
}

void TLogger::Input(const TSegment &received, int buffPos, uint32_t time, ISymbolLookup *symbols)
{
    const auto handler = Active();
    if (!handler)
        return;
    const TSegment segment = Shown(received);
    TItems items;
    Append<TLogSegmInfo>(items, segment, ltReceive, buffPos);
    AppendJobDetails(items, segment, ltReceive, symbols);
    const std::lock_guard lock(State().Lock);
    switch (JobOfLetter(segment.Job, true)) {
    case jobStatus:
        Append<TLogSegmStatus>(items, segment, ltReceive);
        Append<TLogSegmStatusExt>(items, segment, ltReceive);
        break;
    case jobVersion:
        Append<TLogSegmVersion>(items, segment, ltReceive);
        // Tells the lookup which firmware build the box reports, for the frames that follow. This
        // happens only while a log is active, since the method returns early otherwise.
        if (symbols)
            symbols->SetBuild(segment.Get<TBoxVersion>().SoftBuild);
        break;
    case jobResultat:
        Append<TLogSegmResult>(items, segment, ltReceive);
        break;
    case jobKomprim:
        Append<TLogSegmVerlaufHead>(items, segment, ltReceive);
        Append<TLogSegmVerlaufData>(items, segment, ltReceive);
        break;
    case jobMessung:
        Append<TLogSegmMessData>(items, segment, ltReceive, State().LastRequest);
        break;
    case jobStatus2:
        Append<TLogSegmStatus2>(items, segment, ltReceive);
        break;
    case jobMessblock:
        Append<TLogSegmBlockHead>(items, segment, ltReceive);
        Append<TLogSegmBlockData>(items, segment, ltReceive);
        break;
    case jobStream:
        Append<TLogSegmStreamHead>(items, segment, ltReceive);
        Append<TLogSegmStreamData>(items, segment, ltReceive);
        break;
    case jobContinue:
        Append<TLogSegmContinue>(items, segment, ltReceive);
        break;
    default:
        break;
    }
    Append<TLogTime>(items, time, ltReceive);
    Append<TLogSegment>(items, ltReceive);
    handler->AddItems(std::move(items));
}

void TLogger::Input(const QByteArray &received, int offset, int size, uint32_t time)
{
    const auto handler = Active();
    if (!handler)
        return;
    // Shares the bytes with received at first; the non-const data() below detaches the copy, so
    // the stars never reach the caller's array. The whole buffer is masked, which also catches a
    // secret that crosses the start of the shown part.
    QByteArray data = received;
    if (!t_secrets.empty())
        Blank(reinterpret_cast<uint8_t *>(data.data()), int(data.size()));
    // Limits the part to the bytes present: offset 15 and size 10 in 20 bytes show 5. An offset
    // outside the data or a negative size shows none.
    const int shown = offset < 0 || offset > data.size() ? 0 : std::clamp(size, 0, int(data.size()) - offset);
    TItems items;
    Append<TLogInputInfo>(items, shown);
    Append<TLogInputData>(items, data, std::max(offset, 0), shown);
    Append<TLogTime>(items, time, ltReceive);
    Append<TLogInput>(items);
    AddAll(*handler, std::move(items));
}

TLogSecret::TLogSecret(const QByteArray &secret)
{
    t_secrets.push_back(secret);
}

TLogSecret::~TLogSecret()
{
    // Removes the newest entry without comparing it, so these objects must be destroyed on their
    // own thread in reverse order of creation, as nested scopes do.
    t_secrets.pop_back();
}

void TLogger::Transfer(const QString &format, TLogArgs args)
{
    AddFormatted(ltTransfer, format, std::move(args));
}

void TLogger::Error(const std::exception &value)
{
    // An ESensor caught as a plain std::exception is sent to its own overload, which can also log
    // the job.
    if (const auto *sensorError = dynamic_cast<const ESensor *>(&value)) {
        Error(*sensorError);
        return;
    }
    if (const auto handler = Active()) {
        const std::lock_guard lock(State().Lock);
        handler->AddException(value);
    }
}

void TLogger::Error(const ESensor &value)
{
    // Passes jobNull when the message already names the job, so that it is not given twice.
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<SensorLog::TLogError>(value.message(),
                                                                value.HasJobInMsg() ? jobNull : value.Job()));
}

void TLogger::Error(const QString &value)
{
    if (const auto handler = Active())
        AddOne(*handler, std::make_unique<SensorLog::TLogError>(value, jobNull));
}

void TLogger::Ticker()
{
    const auto handler = Active();
    if (!handler)
        return;
    const std::lock_guard lock(State().Lock);
    // The stamp is shared by all threads, so it is read and updated under the lock.
    handler->AddItem(std::make_unique<TLogTicker>(TicksSinceRestart(State().TickerStamp)));
}
