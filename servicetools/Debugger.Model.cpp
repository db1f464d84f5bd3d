/*
 * Queues the debugger window's conversations with the measuring box and brings their results back
 * to the main thread. A box operation goes through AddTask, logs in while it talks, and hands what
 * it read to the caller's update through Synchronize; TWatchModel supplies the blocking reads and
 * writes those tasks build on. The loaded curve, the rows read back and the table-of-contents
 * cursor are shared between operations, so order counts: load a curve before Download, Upload or
 * Compare, and a table before RecoverToc and SaveToc. UpdateSensorInfo refreshes the rate,
 * compression setting and symbol build they rely on.
 */
#include "servicetools/Debugger.Model.h"

#include "box/drivers/Sensor.AutoSim.h"
#include "box/protocol/Compression.h"
#include "box/service/Sensor.Service.h"
#include "box/service/Sensor.Sync.h"
#include "box/simulation/Sensor.Mess.h"
#include "foundation/base/Global.h"
#include "foundation/base/Numerics.h"
#include "servicetools/Debugger.Lists.h"
#include "uicore/mvc/MVC.Entry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Model", text);
}

// The bytes of a spline's support point and of one coefficient set in box memory.
constexpr int PointBytes = 4;
constexpr int CoeffBytes = 8;

// Joins two bytes, high byte first, and reads them as signed: 0xFF 0xFE becomes 0xFFFE, which is
// -2. There is no bounds check, so the caller keeps at + 1 inside Data; GetSpline does so by
// dividing ReplyBytes by the record size.
int16_t BigInt16(const TDirekt &direkt, std::size_t at)
{
    return int16_t(uint16_t(direkt.Data[at] << 8 | direkt.Data[at + 1]));
}

// The bytes of a reply that carry data: what the box says it sent, never more than a reply holds.
int ReplyBytes(const TDirekt &reply)
{
    return std::min<int>(reply.Adresse.Laenge, int(kDirectDataSize));
}

// Cuts only the length and keeps the address, so that a request never asks for more than one reply
// can hold.
TAdresse Capped(TAdresse adresse)
{
    adresse.Laenge = uint16_t(std::min<int>(adresse.Laenge, int(kDirectDataSize)));
    return adresse;
}
} // namespace

// ---- TWatchModel -------------------------------------------------------------------------------------

TWatchModel::TWatchModel(ISensorForm &form) : TSensorModel(form)
{}

// The login lives in the local variable and ends with the function, also when the call throws. The
// other synchronous calls of this class work the same way. Writes log in with ltDebug, while
// GetConfig and GetConfigBytes use ltDebPoll.
void TWatchModel::SetConfig(uint8_t par, uint8_t comp, TKonfTyp typ, int32_t value)
{
    auto setup = Server().Login<ISetup>(*this, snMain, ltDebug);
    setup->SetConfig(par, comp, typ, value);
}

int32_t TWatchModel::GetConfig(uint8_t par, uint8_t comp, TKonfTyp typ)
{
    auto setup = Server().Login<ISetup>(*this, snMain, ltDebPoll);
    return setup->GetConfig(par, comp, typ);
}

void TWatchModel::SetConfigBytes(uint8_t par, uint8_t comp, const QByteArray &value)
{
    auto setup = Server().Login<ISetup>(*this, snMain, ltDebug);
    setup->SetConfigBytes(par, comp, value);
}

QByteArray TWatchModel::GetConfigBytes(uint8_t par, uint8_t comp)
{
    auto setup = Server().Login<ISetup>(*this, snMain, ltDebPoll);
    return setup->GetConfigBytes(par, comp);
}

void TWatchModel::SetDirect(const TDirekt &value)
{
    auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
    debug->SetDirect(value);
}

// GetSpline and LoadToc call this while they hold a login of their own at the same slot, so a
// login must be able to nest inside another of the same task.
TDirekt TWatchModel::GetDirect(const TAdresse &adresse, TLoginType loginType)
{
    auto debug = Server().Login<IDebug>(*this, snMain, loginType);
    return debug->GetDirect(adresse);
}

// An empty work is passed over, which is why the update arguments that default to {} can be handed
// in unchecked. Callers capture their locals by reference; that holds only because the call
// returns after work has run.
void TWatchModel::Synchronize(const std::function<void()> &work)
{
    if (work)
        WithForm([&work](ISensorForm &) { work(); });
}

// The base class hears of the change first. Direct access is then opened only for the main slot,
// only when it comes online, and only on a box that reports featureDebug.
void TWatchModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    TSensorModel::UpdateSensorInfo(sender, online);
    if (sender.GetNum() != snMain || !online || !sender.Capabilities().Has(featureDebug))
        return;
    auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
    debug->EnableDirekt();
}

QString TWatchModel::GetModelName() const
{
    return QStringLiteral("Watch");
}

// ---- TDebugModel -------------------------------------------------------------------------------------

TDebugModel::TDebugModel(ISensorForm &form, TSymbols &symbols) : TWatchModel(form), FSymbols(symbols)
{}

TDebugModel::~TDebugModel() = default;

// The body runs later on the task's thread, after the calling method has returned, so it must own
// what it uses: the callers here capture their arguments by value. The template is defined in this
// source file, so only code in this file can instantiate it.
template <DriverInterface I, class Body>
void TDebugModel::WithLogin(TLoginType loginType, Body body)
{
    AddTask([this, loginType, body = std::move(body)] {
        auto face = Server().Login<I>(*this, snMain, loginType);
        body(*face);
    });
}

// This overload hides the blocking GetDirect of the base class, which is why the tasks below call
// that one by its qualified name. The update is called without a check for empty, so it has to be
// set.
void TDebugModel::GetDirect(const TAdresse &adresse, TUpdateDirekt update)
{
    AddTask([this, adresse, update = std::move(update)] {
        TDirekt direkt;
        {
            // The inner block ends the login before Synchronize waits for the main thread;
            // otherwise the slot would stay taken for as long as the window works on the result.
            // The tasks below keep the same order.
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
            direkt = debug->GetDirect(adresse);
        }
        Synchronize([&] { update(direkt); });
    });
}

void TDebugModel::EnableStatistics(bool value)
{
    WithLogin<IDebug>(ltDebug, [value](IDebug &debug) { debug.EnableStatistics(value); });
}

// The update runs only after the command went through: an exception from the login or the command
// leaves the task before Synchronize is reached.
void TDebugModel::Command(TAnweisung anweisung, TUpdate update)
{
    AddTask([this, anweisung, update = std::move(update)] {
        {
            auto sensor = Server().Login<ISensor>(*this, snMain, ltDebug);
            sensor->Command(anweisung);
        }
        Synchronize(update);
    });
}

void TDebugModel::TestCommand(TUpdate update)
{
    AddTask([this, update = std::move(update)] {
        {
            // Logging in and out again is the whole test, so the variable is not used any further.
            // When the login throws, the update is not called.
            const auto setup = Server().Login<ISetup>(*this, snMain, ltDebug);
        }
        Synchronize(update);
    });
}

void TDebugModel::Init(TInit init, TUpdate update)
{
    AddTask([this, init, update = std::move(update)] {
        {
            auto config = Server().Login<IConfig>(*this, snMain, ltDebug);
            config->Init(init);
        }
        Synchronize(update);
    });
}

void TDebugModel::ExecutionTime(TUpdateNum update)
{
    AddTask([this, update = std::move(update)] {
        int ticks = 0;
        {
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
            ticks = debug->ExecutionTime();
        }
        Synchronize([&] { update(ticks); });
    });
}

// The data is copied into the task, so the caller may change or drop its TDirekt as soon as this
// returns.
void TDebugModel::ProcDirect(const TDirekt &direkt, TOp op, TUpdate update)
{
    AddTask([this, direkt, op, update = std::move(update)] {
        {
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
            debug->ProcDirect(direkt, op);
        }
        Synchronize(update);
    });
}

void TDebugModel::SetServiceFlags(int value)
{
    WithLogin<IDebug>(ltDebug, [value](IDebug &debug) { debug.SetServiceFlags(value); });
}

void TDebugModel::SetTimesEnable(bool enable, uint8_t mode)
{
    WithLogin<IDebug>(ltDebug, [enable, mode](IDebug &debug) { debug.SetTimesEnable(enable, mode); });
}

void TDebugModel::GetEventTimes(TUpdateTimes update)
{
    AddTask([this, update = std::move(update)] {
        std::vector<TEventTime> times;
        {
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
            // The index is a byte: a box that answers every index still ends the list.
            for (int index = 0; index <= 255; ++index) {
                // The counter is an int on purpose: a uint8_t would step from 255 back to 0 and
                // the condition index <= 255 would hold forever. The list therefore ends at the
                // first index without an entry, or after 256 entries.
                const std::optional<TEventTime> entry = debug->GetEventTimes(uint8_t(index));
                if (!entry)
                    break;
                times.push_back(*entry);
            }
        }
        Synchronize([&] { update(times); });
    });
}

void TDebugModel::ClearEventTimes()
{
    WithLogin<IDebug>(ltDebug, [](IDebug &debug) { debug.ClearEventTimes(); });
}

void TDebugModel::GetCycleTimes(TUpdateCycleTimes update)
{
    AddTask([this, update = std::move(update)] {
        TCycleTimes times;
        {
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
            times = debug->GetCycleTimes();
        }
        Synchronize([&] { update(times); });
    });
}

void TDebugModel::ClearCycleTimes()
{
    WithLogin<IDebug>(ltDebug, [](IDebug &debug) { debug.ClearCycleTimes(); });
}

void TDebugModel::GetBatteryState(TUpdateBatState update)
{
    AddTask([this, update = std::move(update)] {
        // Stays without a value when the box gives none, and goes to the update in that form; the
        // receiver has to check before it reads.
        std::optional<TBatteryState> state;
        {
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebPoll);
            state = debug->GetBatteryState();
        }
        Synchronize([&] { update(state); });
    });
}

void TDebugModel::GetBatteryValue(bool loaded, TUpdateBatValue update)
{
    AddTask([this, loaded, update = std::move(update)] {
        std::optional<uint8_t> value;
        {
            auto debug = Server().Login<IDebug>(*this, snMain, ltDebPoll);
            value = debug->GetBatteryValue(loaded);
        }
        Synchronize([&] { update(value); });
    });
}

void TDebugModel::SetBatteryCharge(bool value)
{
    WithLogin<IDebug>(ltDebug, [value](IDebug &debug) { debug.SetBatteryCharge(value); });
}

void TDebugModel::SetDmsLoad(bool value)
{
    WithLogin<IDebug>(ltDebug, [value](IDebug &debug) { debug.SetDmsLoad(value); });
}

void TDebugModel::Battery()
{
    WithLogin<IDebug>(ltDebug, [](IDebug &debug) { debug.Battery(); });
}

// Reads both memory areas in one task and decodes them into points and coefficient sets. Each
// address is capped first, so a spline longer than one reply is shown only as far as that reply
// reaches.
void TDebugModel::GetSpline(const TAdresse &pointsAddr, const TAdresse &coeffsAddr, TUpdateSpline update)
{
    AddTask([this, pointsAddr, coeffsAddr, update = std::move(update)] {
        TDataPoints points;
        TIntCoeffs coeffs;
        {
            auto calib = Server().Login<ICalib>(*this, snMain, ltDebug);
            const int count = calib->GetPointCount();
            const TDirekt pointReply = TWatchModel::GetDirect(Capped(pointsAddr), ltDebug);
            // The box's point count is believed only as far as its reply carries points.
            const int held = std::clamp(count, 0, ReplyBytes(pointReply) / PointBytes);
            for (int i = 0; i < held; ++i) {
                // Point i starts at i * 4: for i = 2 the first number is in bytes 8 and 9, the
                // second in bytes 10 and 11. With 42 usable bytes and a point count of 12, held is
                // 10 and the last two bytes are ignored; a negative count gives 0 points.
                const auto at = std::size_t(i * PointBytes);
                points.push_back({double(BigInt16(pointReply, at)), double(BigInt16(pointReply, at + 2))});
            }
            const TDirekt coeffReply = TWatchModel::GetDirect(Capped(coeffsAddr), ltDebug);
            // No count is asked for here, the reply's length alone decides: 20 usable bytes give
            // two sets of four signed numbers, and the remaining 4 bytes are dropped.
            for (int j = 0; j < ReplyBytes(coeffReply) / CoeffBytes; ++j) {
                const auto at = std::size_t(j * CoeffBytes);
                coeffs.push_back({BigInt16(coeffReply, at), BigInt16(coeffReply, at + 2),
                                  BigInt16(coeffReply, at + 4), BigInt16(coeffReply, at + 6)});
            }
        }
        // The window draws the spline: the update must not run on the box's thread.
        Synchronize([&] { update(points, coeffs); });
    });
}

// Talks to the box at once instead of queuing a task, so it must be called from inside one, as
// Download does.
void TDebugModel::SetTempCompress(bool value)
{
    if (!Capabilities().Has(featureDebug))
        return;
    auto debug = Server().Login<IDebug>(*this, snMain, ltDebug);
    debug->SetTempCompress(value);
}

TSensorMess &TDebugModel::Loaded()
{
    if (!FMessdaten)
        throw EMorvellant(Tr("Es ist kein Kurvenverlauf geladen: bitte zuerst eine Verlaufsdatei laden."));
    return *FMessdaten;
}

// Without a loaded curve Loaded throws here, in the caller, before anything is queued. Inside the
// task the order is: switch the storage, send, put the setting back, and only then report Done.
void TDebugModel::Download(TKomprimModus komprimiert)
{
    // The rows are copied now: a curve loaded while the task runs does not change what it sends.
    const TSamples kraft = Loaded().Kraft();
    const TSamples weg = Loaded().Weg();
    AddTask([this, komprimiert, kraft, weg] {
        // Only kompSpeicher switches the compressed storage on; kompKeine and kompAufruf both send
        // with it off.
        const bool temporary = komprimiert == kompSpeicher;
        SetTempCompress(temporary);
        // The box keeps its own setting again whatever became of the transfer.
        const auto restore = [this, temporary] {
            // Nothing is sent when the transfer already used the box's own setting. If
            // FCompression is true and the transfer ran uncompressed, this turns compression on
            // again.
            if (temporary != FCompression)
                SetTempCompress(FCompression);
        };
        try {
            // The login belongs to the try block, so it has ended by the time restore logs in
            // again, after a success as well as in the handler.
            auto download = Server().Login<IDownload>(*this, snMain, ltDebug);
            ProgressBegin(int((kraft.size() + weg.size()) / 11));
            download->Download(kraft, weg, [this](int, int position) { Progress(position); });
        } catch (...) {
            restore();
            ProgressEnd();
            // Thrown on so that the failure reaches the task check; Done is not reported in that
            // case.
            throw;
        }
        restore();
        ProgressEnd();
        Done();
    });
}

// The lengths are taken before the task is queued, so a missing curve raises its error in the
// caller and a curve loaded later does not change how much is read.
void TDebugModel::Upload(TKomprimModus komprimiert)
{
    const int kraftLength = int(Loaded().Kraft().size());
    const int wegLength = int(Loaded().Weg().size());
    AddTask([this, komprimiert, kraftLength, wegLength] {
        {
            auto upload = Server().Login<IUpload>(*this, snMain, ltUpload);
            // Kept in the member because UploadCurve reads by it and a later Delete removes the
            // measurement it names.
            FIndex = upload->LastMeasIndex(0);
            const TErgebnis ergebnis = upload->MeasResult(FIndex);
            ProgressBegin(ergebnis.Vol);
            FKraft = UploadCurve(*upload, komprimiert, wfKraft, kraftLength, 0);
            // Without this, a row from an earlier upload would remain when the loaded curve has no
            // Weg, and Compare would then report crLengthWeg.
            FWeg.clear();
            if (wegLength > 0)
                FWeg = UploadCurve(*upload, komprimiert, wfWeg, wegLength, int(FKraft.size()));
        }
        ProgressEnd();
        Done();
    });
}

// Fetches one row of measurement FIndex and decodes it. The codec becomes known only through the
// callback during the transfer, so the decoder has to be made after Waveform returns; without a
// callback it stays cdNone. Compression is requested for both kompAufruf and kompSpeicher. The
// argument done is the number of samples finished before this row.
TSamples TDebugModel::UploadCurve(IUpload &upload, TKomprimModus komprimiert, TWaveForm comp, int length,
                                  int done)
{
    uint8_t codec = cdNone;
    int reached = 0;
    const QByteArray bytes = upload.Waveform(
        FIndex, comp, komprimiert != kompKeine, false, [&codec](uint8_t value) { codec = value; },
        [&](int, int position) {
            // Positions that do not advance are skipped, so the display never runs backwards. With
            // done = 500 and length = 400, position 300 shows 650, and position 1000 is held at
            // 900 so that the estimate stays within this row's share.
            if (position <= reached)
                return;
            reached = position;
            // Until the bytes are decoded the progress counts two bytes a sample.
            Progress(done + std::min(position / 2, length));
        });
    // Never more samples than the loaded curve's row holds: that is what they are compared with.
    TDecompress decompress(codec, bytes);
    TSamples samples = decompress.Decode(length, length);
    // Replaces the estimate by the true count: a compressed row has fewer bytes than two per
    // sample, so the estimate may have stopped short.
    Progress(done + int(samples.size()));
    return samples;
}

void TDebugModel::Delete()
{
    AddTask([this] {
        {
            auto upload = Server().Login<IUpload>(*this, snMain, ltNormal);
            // The index is read when the task runs, not when it is queued, so an upload queued
            // before this one decides what is deleted. FIndex starts at 0, so an upload has to
            // come first for it to name a measurement that was read.
            upload->Delete(loeMessung, CheckedNarrow<uint8_t>(FIndex.load()));
        }
        Done();
    });
}

void TDebugModel::LoadMessdaten(const QString &fileName)
{
    // A file that fails leaves no empty or half-read curve behind for a transfer to send.
    if (!QFileInfo(fileName).isFile())
        throw EMorvellant(
            Tr("Die Verlaufsdatei \"%1\" gibt es nicht.").arg(QDir::toNativeSeparators(fileName)));
    auto messdaten = std::make_unique<TSensorMess>();
    messdaten->LoadFromFile(fileName);
    // Uses the rate taken over when the box last came online; SensorMessage computes the signals
    // again in case it has changed since.
    messdaten->CalcSignals(FRate);
    if (messdaten->Kraft().empty())
        throw EMorvellant(
            Tr("Die Datei \"%1\" enthält keinen Kurvenverlauf.").arg(QDir::toNativeSeparators(fileName)));
    // The curve is replaced only after every check has passed. A download already queued is not
    // affected, because it carries its own copy of the rows.
    FMessdaten = std::move(messdaten);
}

// Lengths are compared before contents, and within each Kraft before Weg, so one answer can hide
// further differences: if Kraft has the wrong length, Weg is not looked at. FKraft and FWeg are
// written by the upload task, so call this only after its Done.
TCompareResult TDebugModel::Compare(TKomprimModus komprimiert)
{
    // The box keeps a compressed curve's force in whole newtons.
    TSensorMess &loaded = Loaded();
    const TSamples &kraft = komprimiert == kompKeine ? loaded.Kraft() : loaded.RKraft();
    const TSamples &weg = loaded.Weg();
    if (FKraft.size() != kraft.size())
        return crLengthKraft;
    if (FWeg.size() != weg.size())
        return crLengthWeg;
    if (FKraft != kraft)
        return crUnlikeKraft;
    if (FWeg != weg)
        return crUnlikeWeg;
    return crEqual;
}

// Encodes and decodes both rows of the loaded curve without the box and overwrites FKraft and
// FWeg, so the result of an earlier upload is lost.
TCompareResult TDebugModel::InternTest()
{
    TSensorMess &loaded = Loaded();
    const auto roundTrip = [](TCodec codec, const TSamples &row) {
        TCompress compress(codec, row);
        TDecompress decompress(compress.Codec(), compress.Encode());
        return decompress.Decode(int(row.size()), int(row.size()));
    };
    FKraft = roundTrip(cd2To8Bit, loaded.RKraft());
    FWeg = roundTrip(cd1To8Bit, loaded.Weg());
    // Any mode other than kompKeine makes Compare use RKraft, the same row that was encoded above.
    return Compare(kompAufruf);
}

// The base class runs first and opens the direct access. Each login below is confined to its own
// block, so one ends before the next begins.
void TDebugModel::UpdateSensorInfo(ISensor &sender, bool online)
{
    TWatchModel::UpdateSensorInfo(sender, online);
    if (sender.GetNum() != snMain || !online)
        return;
    const bool debugger = sender.Capabilities().Has(featureDebug);
    if (debugger) {
        auto config = Server().Login<IConfig>(*this, snMain, ltDebug);
        // This is the setting Download returns to after a transfer. A box without a debugger
        // counts as uncompressed, and SetTempCompress does not touch it either.
        FCompression = config->GetCompress();
    } else {
        FCompression = false;
    }
    {
        auto setup = Server().Login<ISetup>(*this, snMain, ltConfig);
        const TMessKonfig konfig = setup->GetMessKonfig();
        // Turns the configured rate code into the rate that CalcSignals works with.
        FRate = setup.Sensor().GetParam().Rate2Val(konfig.Rate);
    }
    {
        auto measure = Server().Login<IMeasure>(*this, snMain, ltDebug);
        FReihung = measure->GetReihung();
    }
    // A box with another firmware may keep its symbols elsewhere.
    if (debugger)
        FSymbols.SetBuild(sender.GetVersion().SoftBuild);
}

void TDebugModel::SensorMessage(ISensor &sender, TModus mode, TModus lastMode)
{
    TWatchModel::SensorMessage(sender, mode, lastMode);
    // A loaded curve goes into the box after every measurement the box finishes, so that the firmware
    // works on it as on its own.
    if (FMessdaten && lastMode == smMeasure && (mode == smResult || mode == smAuto)) {
        // Must come before Download, which copies the rows while it queues its task; the other way
        // round the box would get a curve computed for the old rate.
        FMessdaten->CalcSignals(FRate);
        Download(kompSpeicher);
    }
}

QString TDebugModel::GetModelName() const
{
    return QStringLiteral("Debug");
}

// ---- Stored results and table of contents ------------------------------------------------------------

void TDebugModel::CloseSensor()
{
    // Both agents go before the base class closes the window. The cursors stay, so the data read
    // so far can still be reached; the agents have to be prepared again.
    FTocAgent.reset();
    FBelegAgent.reset();
    TWatchModel::CloseSensor();
}

void TDebugModel::PrepareErgebnisse(const TFactoryCall &factoryCall)
{
    // While an agent exists, a further call does nothing and its factoryCall is ignored.
    if (FBelegAgent)
        return;
    FBelegAgent = std::make_unique<TDebugListAgent>(
        ErgebnisEntity, [](TEntryTypeBase &typeBase) { TErgebnisTypeFactory::Build(typeBase); }, factoryCall,
        false);
}

// Differs from PrepareToc only in capitals: that one builds the cursor from the symbols, this one
// the agent that shows it. When the symbols describe no table, PrepareToc throws and no agent is
// made.
void TDebugModel::PrepareTOC(const TFactoryCall &factoryCall)
{
    if (FTocAgent)
        return;
    if (!FTocCursor)
        PrepareToc();
    // Kept because LoadToc makes the agent anew when the firmware build changes and needs the same
    // call again.
    FTocFactoryCall = factoryCall;
    MakeTocAgent();
}

// Needs FTocCursor, since the columns come from it. The validation reads FRecovered each time it
// is asked, so the marks follow its current value without the agent being rebuilt.
void TDebugModel::MakeTocAgent()
{
    const auto buildTypes = [this](TEntryTypeBase &typeBase) {
        TEntryTypeSet *types = TTocTypeFactory::Build(typeBase, FTocCursor->Columns());
        // After a repair every field shows as changed until the table is read again.
        for (const auto &type : types->Types())
            type->OnValidate = [this](TEntry *, int &code) { code = FRecovered > 0 ? 1 : 0; };
    };
    FTocAgent = std::make_unique<TDebugListAgent>(TocEntity, buildTypes, FTocFactoryCall, true);
}

void TDebugModel::LoadErgebnisse(TUpdate update)
{
    if (!FErgebCursor) {
        FErgebCursor = std::make_unique<TErgebCursor>();
        FErgebCursor->SetEntity(ErgebnisEntity);
    }
    AddTask([this, update = std::move(update)] {
        std::vector<TErgebnis> results;
        // Holds back a failure so that the main thread still shows the results read up to then and
        // the update still runs; it is thrown again afterwards for the task check.
        std::exception_ptr error;
        try {
            auto upload = Server().Login<IUpload>(*this, snMain, ltDebug);
            const TSlotMap map = upload->Map();
            // The box's count is limited to the size of the Belegung array, so the loop cannot
            // index past its end. Slots with Ident 0 are passed over as unused.
            const int slotCount = std::min<int>(map.Count, int(TBelegung::Count));
            for (int i = 0; i < slotCount && !FCancelTasks; ++i)
                if (map.Belegung.Items[std::size_t(i)].ID.Ident != 0)
                    results.push_back(upload->MeasResult(i));
        } catch (...) {
            error = std::current_exception();
        }
        // The cursor belongs to the main thread: it takes what was read there.
        Synchronize([&] {
            FErgebCursor->DeleteRecords();
            FErgebCursor->Open();
            for (const TErgebnis &result : results)
                FErgebCursor->Append(std::make_unique<TDataErgebnis>(result));
            if (FBelegAgent)
                FBelegAgent->Load(*FErgebCursor);
            FErgebCursor->Close();
            if (update)
                update();
        });
        if (error)
            std::rethrow_exception(error);
    });
}

// Follows the symbol "TOC" to its record type, from there to the first element of that record, and
// on to the type this element refers to, which describes one entry. Any missing link ends in the
// same error.
void TDebugModel::PrepareToc()
{
    const TSymbolTablePtr table = FSymbols.Table();
    const TSymbol *toc = table->FindByName(QStringLiteral("TOC"), devRAM);
    const TType *record = toc ? toc->TypeDef() : nullptr;
    const TType *item = record && !record->TypeList().empty() ? record->TypeList().front().get() : nullptr;
    const TType *entry = item ? item->RefType() : nullptr;
    // An entry larger than kDirectDataSize is refused because LoadToc fetches each entry with a
    // single read.
    if (!entry || entry->Size() == 0 || entry->Size() > kDirectDataSize || item->Count() == 0)
        throw EMorvellant(
            Tr("Die Symbole der Firmware %1 beschreiben kein Inhaltsverzeichnis \"Toc\" im RAM.")
                .arg(table->Build()));
    // The members change only after the checks, so FTOC, FTocTable and the cursor describe the
    // same build. LoadToc compares FTocTable with the current table to notice a new one.
    FTOC = table->Shared(toc);
    FTocTable = table;
    FTocCursor = std::make_unique<TTocCursor>(TocColumns(*entry), entry->Size(), item->Count());
    FTocCursor->SetEntity(TocEntity);
}

void TDebugModel::LoadToc(bool alle, TUpdate update)
{
    // A box with another firmware build brings its own table layout.
    if (!FTocCursor || FSymbols.Table() != FTocTable) {
        // The shown agent's entries point into the old cursor: it goes first. The old table goes too,
        // so that nothing of the other build's layout is saved or repaired should the new one fail.
        const bool shown = FTocAgent != nullptr;
        FTocAgent.reset();
        FTocCursor.reset();
        PrepareToc();
        if (shown)
            MakeTocAgent();
    }
    // Takes back the marks of an earlier repair and keeps a later SaveToc from writing its index,
    // even if the read below fails.
    FRecovered = 0;
    const unsigned entrySize = FTocCursor->EntrySize();
    const int count = int(FTocCursor->Capacity());
    // The task gets its own copies of the symbol pointer, the entry size and the count, because
    // the cursor belongs to the main thread.
    AddTask([this, alle, toc = FTOC, entrySize, count, update = std::move(update)] {
        std::vector<std::pair<int, TDirekt>> entries;
        try {
            const TSensorLogin login = Server().Login(*this, snMain, ltDebug);
            TAdresse table;
            toc->BoxAddress(table);
            table.Laenge = uint16_t(entrySize);
            // Entries lie one behind the other: with an entry size of 32, slot 3 is read at the
            // table's address + 96 and stored under ID 4. SaveToc reverses this step with id - 1.
            const auto read = [&](int slot) {
                TAdresse adresse = table;
                adresse.Stelle += uint32_t(slot) * entrySize;
                entries.emplace_back(slot + 1, TWatchModel::GetDirect(adresse, ltDebug));
                Progress(slot + 1);
            };
            if (alle) {
                ProgressBegin(count);
                for (int slot = 0; slot < count && !FCancelTasks; ++slot)
                    read(slot);
            } else {
                TSlotMap map;
                {
                    auto upload = Server().Login<IUpload>(*this, snMain, ltDebug);
                    map = upload->Map();
                }
                // The smallest of three limits applies: the slots the box reports, the entries the
                // table has room for, and the size of the Belegung array. Dropping one of them
                // could lead to reads outside the table or the array.
                const int slotCount = std::min({map.Count, count, int(TBelegung::Count)});
                ProgressBegin(slotCount);
                for (int slot = 0; slot < slotCount && !FCancelTasks; ++slot)
                    if (map.Belegung.Items[std::size_t(slot)].ID.Ident != 0)
                        read(slot);
            }
            ProgressEnd();
        } catch (...) {
            // A table read only in part is no table to repair: the one read before stays, and the
            // window gets its actions back.
            if (update)
                Synchronize([&] { update(); });
            throw;
        }
        // The old records are replaced only here, once the whole read came through without an
        // exception.
        Synchronize([&] {
            FTocCursor->DeleteRecords();
            for (const auto &[id, direkt] : entries)
                FTocCursor->AddRecord(id, direkt);
            if (FTocAgent)
                FTocAgent->Load(*FTocCursor);
            if (update)
                update();
        });
    });
}

// Waits for the box, so it belongs inside a task. Only the bytes the reply really carries are
// decoded, high byte first.
std::uint32_t TDebugModel::ReadSymbolNumber(const TSymbolTable &table, const QString &name,
                                            TSymbDevice device)
{
    const TSymbol *symbol = table.FindByName(name, device);
    if (!symbol)
        return 0;
    TAdresse adresse;
    symbol->BoxAddress(adresse);
    const TDirekt reply = TWatchModel::GetDirect(adresse, ltDebug);
    const QByteArray bytes(reinterpret_cast<const char *>(reply.Data.data()), ReplyBytes(reply));
    return symbol->Coder().AsNumber(bytes, TEndian::Big);
}

// The callback gets the symbol it is to encode for and is not called when the name is unknown.
void TDebugModel::WriteSymbolBytes(const TSymbolTable &table, const QString &name, TSymbDevice device,
                                   const std::function<QByteArray(const TSymbol &symbol)> &bytes)
{
    const TSymbol *symbol = table.FindByName(name, device);
    if (!symbol)
        return;
    TDirekt direkt;
    symbol->BoxAddress(direkt);
    const QByteArray value = bytes(*symbol);
    // The length follows the encoded value and replaces the one BoxAddress may have set. It must
    // be fixed before the next line, which cuts the value to it.
    direkt.Adresse.Laenge = uint16_t(std::min<int>(value.size(), int(kDirectDataSize)));
    direkt.SetBytes(value.left(direkt.Adresse.Laenge), 0);
    SetDirect(direkt);
}

void TDebugModel::SaveToc(TUpdate update)
{
    if (!FTocCursor)
        return;
    // The cursor is the main thread's: the changed fields are taken here, the task writes them.
    std::vector<std::pair<int, TDirekt>> fields;
    FTocCursor->OnWrite = [&fields](int id, const TDirekt &field) { fields.emplace_back(id, field); };
    FTocCursor->WriteRecords();
    // The handler refers to the local list, so it has to go before the list is moved into the task
    // and this function returns.
    FTocCursor->OnWrite = {};
    AddTask([this, fields = std::move(fields), toc = FTOC, entrySize = FTocCursor->EntrySize(),
             recovered = FRecovered, dataEnd = FDataEnd, messIndex = FMessIndex, update = std::move(update)] {
        for (const auto &[id, field] : fields) {
            TDirekt direkt;
            toc->BoxAddress(direkt);
            // The field's own address counts from the start of its entry: with ID 3, an entry size
            // of 32 and offset 6, the write goes to the table's address + 70.
            direkt.Adresse.Stelle += uint32_t(id - 1) * entrySize + field.Adresse.Stelle;
            direkt.Adresse.Laenge = field.Adresse.Laenge;
            direkt.AssignData(field);
            SetDirect(direkt);
        }
        const TSymbolTablePtr table = FSymbols.Table();
        // Without a repair recovered is 0, and an unsigned number is never below 0, so the block
        // is skipped. With 5 in the box and 8 recovered it runs; with 8 in the box it does not. A
        // missing "TocIndex" reads as 0.
        if (ReadSymbolNumber(*table, QStringLiteral("TocIndex"), devRAM) < std::uint32_t(recovered)) {
            // Leaves the encoding to each symbol's own coder, so one value can be written to
            // symbols that store numbers differently.
            const auto number = [](std::uint32_t value) {
                return [value](const TSymbol &symbol) { return symbol.Coder().AsBytes(value, TEndian::Big); };
            };
            const auto index = [messIndex](const TSymbol &) { return ::RecordBytes(messIndex); };
            WriteSymbolBytes(*table, QStringLiteral("TocIndex"), devRAM, number(std::uint32_t(recovered)));
            WriteSymbolBytes(*table, QStringLiteral("TocIndex"), devMCU, number(std::uint32_t(recovered)));
            WriteSymbolBytes(*table, QStringLiteral("FreePtr"), devMCU, number(std::uint32_t(dataEnd)));
            WriteSymbolBytes(*table, QStringLiteral("MeasId"), devRAM, index);
            WriteSymbolBytes(*table, QStringLiteral("MeasId"), devMCU, index);
            // Comes last, so that the index, the free pointer and the measurement index are in
            // place when the box gets the command.
            auto sensor = Server().Login<ISensor>(*this, snMain, ltDebug);
            sensor->Command(cmReady);
        }
        Synchronize(update);
    });
}

// Walks the records once, carrying two things from entry to entry: the end of the data used so far
// and the simulator's next measurement index. The changes stay in the cursor until SaveToc writes
// them.
int TDebugModel::RecoverToc(TReihung reihung)
{
    if (!FTocCursor)
        return 0;
    FRecovered = 0;
    TAutoSim simulator;
    simulator.SetReihung(reihung);
    simulator.Clear();
    // The bounds come from the symbols the table was read with.
    const TSymbolTablePtr &table = FTocTable;
    const TSymbol *data = table->FindByName(QStringLiteral("Data"), devRAM);
    const TSymbol *dataEnd = table->FindByName(QStringLiteral("DataEnd"), devRAM);
    // The data area's start is the first lower bound; if no entry passes, it is also the end that
    // is reported.
    FDataEnd = data ? data->Address() : 0;
    TTocBounds bounds{FDataEnd, dataEnd ? std::int64_t(dataEnd->Address()) : 0, QDate::currentDate().year()};
    const auto number = [](IDataSet &toc, const char *name) {
        return toc.GetFieldValue(QString::fromLatin1(name)).toLongLong();
    };
    int filled = 0;
    int position = 0;
    ProgressBegin(FTocCursor->GetRecordCount());
    FTocCursor->GetRecords([&](IDataSet &toc) {
        ++position;
        if (TocEntryValid(toc, bounds)) {
            // The next entry is checked against the end of this one: Data 1000 with lengths 200
            // and 100 moves the bound to 1300. An entry that fails the check leaves the bound
            // alone and does not stop the walk.
            bounds.DataEnd = number(toc, "Data") + number(toc, "Length0") + number(toc, "Length1");
            // Holds the position of the last valid record, not the number of valid ones. Positions
            // count visited records, so they match the slot numbers when the table was read with
            // alle.
            FRecovered = position;
            const int ident = int(number(toc, "Id.Num"));
            if (ident != 0) {
                // An index already present sets the simulator, so entries without one that follow
                // continue from it.
                simulator.SetMessIndex({uint8_t(ident), uint8_t(number(toc, "Id.Sub"))});
            } else {
                toc.SetFieldValue(QStringLiteral("Id.Num"), simulator.MessIndex().Ident);
                toc.SetFieldValue(QStringLiteral("Id.Sub"), simulator.MessIndex().Messung);
                if (FTocAgent) {
                    FTocAgent->UpdateField(toc.GetLocation(), QStringLiteral("Id.Num"));
                    FTocAgent->UpdateField(toc.GetLocation(), QStringLiteral("Id.Sub"));
                }
                ++filled;
            }
            // Runs for numbered and newly numbered entries alike, otherwise the following entry
            // could get the same index again.
            simulator.Next();
        }
        Progress(position);
    });
    ProgressEnd();
    FDataEnd = bounds.DataEnd;
    // Next has already run for the last valid entry, so this is the index that comes after it.
    FMessIndex = simulator.MessIndex();
    return filled;
}
