#pragma once

#include "box/drivers/Math.Spline.h"
#include "box/drivers/Sensor.API.h"
#include "box/drivers/Sensor.Spline.h"
#include "boxwindows/Sensor.Model.h"
#include "servicetools/Debugger.ListAgent.h"
#include "servicetools/Debugger.Memory.h"
#include "servicetools/Debugger.Symbols.h"
#include "uicore/mvc/MVC.Data.List.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSensorMess;

// How a curve travels between program and box: uncompressed, compressed on request, or kept compressed
// in the box's memory. (TKomprim is the head of a curve reply.)
enum TKomprimModus : uint8_t
{
    kompKeine,
    kompAufruf,
    kompSpeicher
};

// A curve read back from the box against the loaded one: the first difference found.
enum TCompareResult : uint8_t
{
    crEqual,
    crLengthKraft,
    crLengthWeg,
    crUnlikeKraft,
    crUnlikeWeg
};

// The model of the watch window and the base of the debugger's: synchronous reads and writes of box
// memory and configuration parameters. Each call logs in at the main slot for its one conversation, so
// it belongs inside a task (or another thread that may wait for the box), never on the main thread.
class TWatchModel : public TSensorModel
{
public:
    explicit TWatchModel(ISensorForm &form);

    // A numeric parameter of typ ktByte, ktWord or ktLong.
    void SetConfig(uint8_t par, uint8_t comp, TKonfTyp typ, int32_t value);
    int32_t GetConfig(uint8_t par, uint8_t comp, TKonfTyp typ);
    // A ktPoint parameter as its bytes.
    void SetConfigBytes(uint8_t par, uint8_t comp, const QByteArray &value);
    QByteArray GetConfigBytes(uint8_t par, uint8_t comp);
    void SetDirect(const TDirekt &value);
    // The memory at the address, with the address and length the box answered for.
    TDirekt GetDirect(const TAdresse &adresse, TLoginType loginType);
    // Runs work on the main thread while the window is there, else not at all; any thread, the caller
    // waits. What a task hands to the window goes this way.
    void Synchronize(const std::function<void()> &work);

    // A box with a debugger gets its direct access opened whenever it comes online.
    void UpdateSensorInfo(ISensor &sender, bool online) override;
    QString GetModelName() const override;
};

// The model of the debugger window. Every box operation runs as a task of the model's queue: it logs
// in at the main slot, talks to the box, logs out on every way out, and hands its result to the given
// update on the main thread. A failure reaches the window through the task check. The synchronous
// operations (LoadMessdaten, Compare, InitTest, InternTest) run on the main thread without the box.
//
// The loaded curve (a force profile computed at the box's rate) is what Download sends, what Upload
// sizes its rows by and what Compare checks against; without one those raise EMorvellant at once.
class TDebugModel : public TWatchModel
{
public:
    using TUpdateNum = std::function<void(int value)>;
    using TUpdateTimes = std::function<void(const std::vector<TEventTime> &times)>;
    using TUpdateCycleTimes = std::function<void(const TCycleTimes &times)>;
    // None on firmware that cannot tell.
    using TUpdateBatState = std::function<void(const std::optional<TBatteryState> &state)>;
    using TUpdateBatValue = std::function<void(std::optional<uint8_t> value)>;
    using TUpdateDirekt = std::function<void(const TDirekt &direkt)>;
    using TUpdateSpline = std::function<void(const TDataPoints &points, const TIntCoeffs &coeffs)>;

    // symbols: the table the debugger names box memory by; it follows the firmware build of the box.
    explicit TDebugModel(ISensorForm &form, TSymbols &symbols = TSymbols::Instance());
    ~TDebugModel() override;

    // ---- Tasks ---------------------------------------------------------------------------------------
    void GetDirect(const TAdresse &adresse, TUpdateDirekt update);
    void EnableStatistics(bool value);
    void Command(TAnweisung anweisung, TUpdate update = {});
    // Only logs in and out: whether the box answers a debugger at all.
    void TestCommand(TUpdate update = {});
    void Init(TInit init, TUpdate update = {});
    // The firmware's execution time in ticks.
    void ExecutionTime(TUpdateNum update);
    void ProcDirect(const TDirekt &direkt, TOp op, TUpdate update = {});
    void SetServiceFlags(int value);
    void SetTimesEnable(bool enable, uint8_t mode);
    // Every event time the box keeps, from index 0 to the first it does not report.
    void GetEventTimes(TUpdateTimes update);
    void ClearEventTimes();
    void GetCycleTimes(TUpdateCycleTimes update);
    void ClearCycleTimes();
    void GetBatteryState(TUpdateBatState update);
    void GetBatteryValue(bool loaded, TUpdateBatValue update);
    void SetBatteryCharge(bool value);
    void SetDmsLoad(bool value);
    void Battery();
    // The box's calibration spline: its support points at pointsAddr (force, measured value; 4 bytes a
    // point, at most the box's point count) and its coefficient sets at coeffsAddr (8 bytes a set).
    void GetSpline(const TAdresse &pointsAddr, const TAdresse &coeffsAddr, TUpdateSpline update);
    // Sends the loaded curve into the box, with the box's storage compressed for the transfer as
    // komprimiert says; progress, then Done.
    void Download(TKomprimModus komprimiert);
    // Reads the box's last measurement back into Kraft and Weg, as long as the loaded curve's rows;
    // progress, then Done.
    void Upload(TKomprimModus komprimiert);
    // Deletes the measurement the last upload read; then Done.
    void Delete();

    // ---- Stored results and table of contents --------------------------------------------------------
    using TErgebCursor = TListCursor<TDataErgebnis>;
    // Gives a list's agent its entries and its view; main thread.
    using TFactoryCall = TDebugListAgent::TFactoryCall;
    // Makes the results list's agent with the columns "Ergebnisse" once, hands it to factoryCall and
    // keeps its entries read-only. Every later LoadErgebnisse shows what it read through it.
    void PrepareErgebnisse(const TFactoryCall &factoryCall);
    TDebugListAgent *BelegAgent() const { return FBelegAgent.get(); }
    // Reads the results of every used slot of the box into the results cursor (made on first use);
    // update afterwards, also after a failure.
    void LoadErgebnisse(TUpdate update);
    // Null before the first load.
    TErgebCursor *ErgebCursor() const { return FErgebCursor.get(); }
    // Reads the table of contents of the box's measurement memory ("Toc" in RAM): every entry with
    // alle, else the entries of the slots the box's occupancy map marks as used, each with its slot
    // (from 1) as ID. The table and its columns are taken from the symbols of the box's build. update
    // afterwards, also after a failure, which leaves the table read before.
    void LoadToc(bool alle, TUpdate update);
    // Null before the first load.
    TTocCursor *TocCursor() const { return FTocCursor.get(); }
    // Makes the table's agent with the columns "TOC" of the current symbols once and hands it to
    // factoryCall; its entries are editable and all show as errors after a repair until the next load.
    // When a later load meets another firmware build, the agent is made again for the new columns and
    // handed to factoryCall again.
    void PrepareTOC(const TFactoryCall &factoryCall);
    TDebugListAgent *TocAgent() const { return FTocAgent.get(); }
    // Writes every changed field of the table back into the box; after a repair that got further than
    // the box's "TocIndex", also the index, the end of the used data and the measurement index, and
    // tells the box it is ready.
    void SaveToc(TUpdate update = {});
    // Main thread: passes the valid entries in order, each behind the data of the one before, and
    // numbers those without a measurement index as a box with the sequence kind reihung would have;
    // answers how many it numbered.
    int RecoverToc(TReihung reihung);
    // The last entry a repair passed (0 for none), the measurement index and the end of the used data
    // it reached.
    int Recovered() const { return FRecovered; }
    TMessIndex RecoveredIndex() const { return FMessIndex; }
    std::int64_t DataEnd() const { return FDataEnd; }

    // ---- Main thread, no box -----------------------------------------------------------------------
    // Loads a force profile and computes it at the box's rate. A missing file or one without a force
    // curve raises EMorvellant and keeps the curve loaded before.
    void LoadMessdaten(const QString &fileName);
    bool HasMessdaten() const { return FMessdaten != nullptr; }
    TCompareResult Compare(TKomprimModus komprimiert);
    void InitTest() {}
    // The program's own codecs over the loaded curve, compared as an upload on request would be.
    TCompareResult InternTest();

    TReihung Reihung() const { return FReihung; }
    double Rate() const { return FRate; }
    bool Compression() const { return FCompression; }
    // The rows the last upload or intern test read; written by the running task, read after Done.
    const TSamples &Kraft() const { return FKraft; }
    const TSamples &Weg() const { return FWeg; }

    void UpdateSensorInfo(ISensor &sender, bool online) override;
    void SensorMessage(ISensor &sender, TModus mode, TModus lastMode) override;
    QString GetModelName() const override;

protected:
    // The agents go with the window: their adapters sit on its views.
    void CloseSensor() override;

private:
    // Queues body with a login of interface I at the main slot; the login ends before the task does.
    template <DriverInterface I, class Body>
    void WithLogin(TLoginType loginType, Body body);
    TSensorMess &Loaded();
    // Switches the box's compressed storage for a transfer; a box without a debugger is left alone.
    void SetTempCompress(bool value);
    // The table of contents of the current symbols: the "Toc" symbol and its entry record; raises a
    // clear error when the symbols have none.
    void PrepareToc();
    void MakeTocAgent();
    // The number a symbol holds in the box; 0 when the device has no symbol of that name.
    std::uint32_t ReadSymbolNumber(const TSymbolTable &table, const QString &name, TSymbDevice device);
    // Writes value into the symbol's bytes; a name that is no symbol of the device is passed over.
    void WriteSymbolBytes(const TSymbolTable &table, const QString &name, TSymbDevice device,
                          const std::function<QByteArray(const TSymbol &symbol)> &bytes);
    TSamples UploadCurve(IUpload &upload, TKomprimModus komprimiert, TWaveForm comp, int length, int done);

    TSymbols &FSymbols;
    std::unique_ptr<TSensorMess> FMessdaten;
    std::atomic<double> FRate{0};
    std::atomic<TReihung> FReihung{rSingle};
    std::atomic<bool> FCompression{false};
    // Written only by the running upload or intern test.
    TSamples FKraft;
    TSamples FWeg;
    std::unique_ptr<TErgebCursor> FErgebCursor;
    std::unique_ptr<TTocCursor> FTocCursor;
    std::unique_ptr<TDebugListAgent> FBelegAgent;
    std::unique_ptr<TDebugListAgent> FTocAgent;
    TFactoryCall FTocFactoryCall;
    // The table-of-contents symbol and the table its cursor's columns come from.
    TSymbolPtr FTOC;
    TSymbolTablePtr FTocTable;
    int FRecovered = 0;
    TMessIndex FMessIndex;
    std::int64_t FDataEnd = 0;
    // The measurement the last upload read, for Delete.
    std::atomic<int> FIndex{0};
};
