#pragma once

#include "box/service/Sensor.Clients.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class TDeviceNotify;
class TOptions;
class TSensorFactory;
class TSensorInfo;
enum TTickerPriority : uint8_t;

// The sensor service: the single owner of the measuring boxes. It has a slot for the box under test
// (snMain) and one for the reference box (snRef); a slot exists while at least one box window is
// registered at it. A window registers its model (Open), logs in for every access to its box (the
// typed logins hand out one of the driver's interfaces), logs out on every way out, and unregisters
// when it closes (Close).
//
// Threads: Open, Close, Restart, FormReady, PortCheck, MainBoxType, ExchangePorts and the device hook
// run on the main thread; the logins on the windows' task and command threads (and the main thread);
// each slot's ticker thread runs its cycle. Waits on the main thread keep running queued calls.
class TSensorServer
{
public:
    // Shows or hides the main window's action that loads measurements from the box; main thread.
    using TLoadVisible = std::function<void(bool visible)>;

    // Makes the two driver factories, hooks the system's device changes to the device manager and lets
    // the newer box's stream set the priority of its slot's ticker.
    explicit TSensorServer(TOptions &options);
    // Frees the factories and the assembly list; every window has unregistered before.
    ~TSensorServer();
    TSensorServer(const TSensorServer &) = delete;
    TSensorServer &operator=(const TSensorServer &) = delete;

    // The program's service, installed at start and freed at shutdown.
    static TSensorServer &Current();
    static void Install(std::unique_ptr<TSensorServer> server);
    static void Uninstall();

    void SetLoadVisible(TLoadVisible handler) { FLoadVisible = std::move(handler); }

    // The measuring assemblies, created on first use.
    TSensorInfo &Info();
    // The box model and firmware version of the slot named in the error, for its report.
    void AddErrorInfo(ESensor &error);

    // Registers the model at the slot, creating the slot on first use; twice raises EMorvellant
    // "Morvellant Open Error".
    void Open(ISensorModel &model, TSensorNum sn);
    // Unregisters the model and frees the slot with its last model; errors are logged or shown, never
    // raised.
    void Close(ISensorModel &model, TSensorNum sn);

    // The driver of the slot, without a login.
    ISensor &Sensor(TSensorNum sn);
    // Enters the slot lock within 10 s ("Lock-Error at Sensor-Clients") and records the login.
    void Login(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    void Logout(ISensorModel &model, TSensorNum sn);
    // A login with one of the driver's interfaces; a driver without it raises EMorvellant 'Interface
    // "IMeasure" is missing' (and so on) and holds no login. The caller logs out on every way out.
    ISensor &LoginSensor(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IMeasure &LoginMeasure(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IStraight &LoginStraight(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IUpload &LoginUpload(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IDownload &LoginDownload(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    ICalib &LoginCalib(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    ISetup &LoginSetup(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IConfig &LoginConfig(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IConfOT3 &LoginConfOT3(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    IDebug &LoginDebug(ISensorModel &model, TSensorNum sn, TLoginType loginType);

    // Swaps the main and the reference box when every existing slot has no model or only one of the
    // asking model's name; false and nothing changed otherwise.
    bool ExchangePorts(ISensorModel &model);
    // Asks every model of the slot to rebuild its window, with the slot's cycles suspended.
    void Restart(TSensorNum sn);
    void RefreshMode(ISensorModel &model, TSensorNum sn);
    // Recomputes the slot's tick rate from its models; a window calls it when its wanted rate changes.
    void SetUpdInterval(TSensorNum sn);
    // tpHigher raises the slot's ticker above normal (while the newer box streams), tpNormal lowers it
    // again.
    void SetTickerPriority(TSensorNum sn, TTickerPriority priority);
    // A cycle at once at every slot of the model; a window calls it once after its first show.
    void FormReady(ISensorModel &model);
    void SetNoTicker(TSensorNum sn, bool value);
    // For the main box's driver: the load action follows whether the box keeps measurements. Runs on
    // the main thread; other threads wait for it.
    void UpdateSensor(ISensor &sender);
    // Without a main slot: checks the connected main box in the background, so that the load action
    // and MainBoxType follow it. Errors are logged.
    void PortCheck();
    // The model the main slot expects (from the device when no main slot exists).
    TBoxType MainBoxType();

private:
    TSensorClients &Slot(TSensorNum sn) const;
    // Logs in, then takes the interface from the slot's driver: under the slot's lock the ticker
    // cannot replace the driver between the look-up and the login.
    template <DriverInterface I>
    I &TypedLogin(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    void FreeSlot(TSensorNum sn);

    std::unique_ptr<TSensorInfo> FSensorInfo;
    std::array<std::atomic<TSensorClients *>, 2> FClients{};
    std::array<std::unique_ptr<TSensorFactory>, 2> FFactories;
    bool FRestart = false;
    TLoadVisible FLoadVisible;
    std::unique_ptr<TDeviceNotify> FDeviceNotify;
};

// Logs out of a slot when it goes out of scope: for a login the caller made just before.
class TSensorLogout
{
public:
    TSensorLogout(TSensorServer &server, ISensorModel &model, TSensorNum sn)
        : m_server(server), m_model(model), m_sn(sn)
    {}
    ~TSensorLogout() { m_server.Logout(m_model, m_sn); }
    TSensorLogout(const TSensorLogout &) = delete;
    TSensorLogout &operator=(const TSensorLogout &) = delete;

private:
    TSensorServer &m_server;
    ISensorModel &m_model;
    TSensorNum m_sn;
};
