#pragma once

#include "box/drivers/Sensor.Capabilities.h"
#include "box/drivers/Sensor.Standards.h"
#include "box/service/Sensor.Clients.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDeviceNotify;
class IBoxOptions;
class ISymbolLookup;
class TSensorFactory;
class TSensorInfo;
class TSensorServer;
enum TTickerPriority : uint8_t;

// A login at a box slot, held until this object goes: it logs out on every way out. Made by
// TSensorServer::Login; move-only, and a login that was moved from holds nothing. It must go on the
// thread that made it (the slot lock belongs to that thread). It logs out at its own slot, which stays
// while it is held, also when the service has let the slot go meanwhile.
class [[nodiscard]] TSensorLogin
{
public:
    TSensorLogin(TSensorLogin &&other) noexcept;
    TSensorLogin &operator=(TSensorLogin &&) = delete;
    ~TSensorLogin();

private:
    friend class TSensorServer;
    TSensorLogin(TSensorClients &slot, ISensorModel &model);

    TSensorClients *m_slot;
    ISensorModel *m_model;
};

// A login that hands out one of the driver's interfaces, and the driver itself; both are valid while
// the login is held.
template <DriverInterface I>
class [[nodiscard]] TInterfaceLogin : public TSensorLogin
{
public:
    I &operator*() const { return m_face; }
    I *operator->() const { return &m_face; }
    // The driver that offers the interface.
    ISensor &Sensor() const { return m_sensor; }

private:
    friend class TSensorServer;
    TInterfaceLogin(TSensorLogin login, I &face, ISensor &sensor)
        : TSensorLogin(std::move(login)), m_face(face), m_sensor(sensor)
    {}

    I &m_face;
    ISensor &m_sensor;
};

// The sensor service: the single owner of the measuring boxes. It has a slot for the box under test
// (snMain) and one for the reference box (snRef); a slot exists while at least one box window is
// registered at it. A window registers its model (Open), logs in for every access to its box (Login;
// Login<I> hands out one of the driver's interfaces), and unregisters when it closes (Close). A login
// logs out when it goes, on every way out.
//
// Threads: Open, Close, Restart, FormReady, PortCheck, MainBoxType, MainBoxCapabilities, ExchangePorts and
// the device hook run on the main thread; the logins on the windows' task and command threads (and the main
// thread); each slot's ticker thread runs its cycle. Waits on the main thread keep running queued calls.
// One entry of the device menu: the device's menu text and the identifier that chooses it.
struct TDeviceChoice
{
    QString MenuName;
    QString Identifier;
};

class TSensorServer
{
public:
    // Shows or hides the main window's action that loads measurements from the box; main thread.
    using TLoadVisible = std::function<void(bool visible)>;

    // Makes the two driver factories, hooks the system's device changes to the device manager and lets
    // the newer box's stream set the priority of its slot's ticker. What the box layer needs from the
    // layers above it comes from the program's assembly: the options, the family of each standard (the
    // measurement layer's standards table) and the firmware symbols of the service tools, which name
    // configuration parameters in the traffic log (nullptr: by number).
    TSensorServer(IBoxOptions &options, TBoxStandardLookup standards, ISymbolLookup *symbols);
    // Frees the factories and the assembly list; every window has unregistered before.
    ~TSensorServer();
    TSensorServer(const TSensorServer &) = delete;
    TSensorServer &operator=(const TSensorServer &) = delete;

    // The program's service, installed at start and freed at shutdown; one per process: a port, one owner.
    static TSensorServer &Current();
    static void Install(std::unique_ptr<TSensorServer> server);
    static void Uninstall();

    void SetLoadVisible(TLoadVisible handler) { FLoadVisible = std::move(handler); }

    // The measuring assemblies, one list for every thread (the ticker names a box that comes online while
    // the main thread fills its windows); the list loads on its first lookup.
    TSensorInfo &Info() { return *FSensorInfo; }
    // The box model and firmware version of the slot named in the error, for its report.
    void AddErrorInfo(ESensor &error);

    // Registers the model at the slot, creating the slot on first use; twice raises EMorvellant
    // "Morvellant Open Error".
    void Open(ISensorModel &model, TSensorNum sn);
    // Unregisters the model and frees the slot with its last model; errors are logged or shown, never
    // raised.
    void Close(ISensorModel &model, TSensorNum sn);
    // Closes the model at every slot where it is still registered, so that nothing queued for it
    // runs once its owner frees it.
    void CloseEverywhere(ISensorModel &model);

    // The driver of the slot, without a login.
    ISensor &Sensor(TSensorNum sn);
    // Whether the slot has a driver whose box is online; false while no window is registered there or
    // its driver is being made anew.
    bool Online(TSensorNum sn) const;
    // Enters the slot lock within 10 s ("Lock-Error at Sensor-Clients") and records the login; the
    // answer logs out when it goes.
    TSensorLogin Login(ISensorModel &model, TSensorNum sn, TLoginType loginType);
    // A login with one of the driver's interfaces, Login<IMeasure>(model, sn, loginType) and so on. A
    // driver without it raises EMorvellant 'Interface "IMeasure" is missing' and holds no login.
    template <DriverInterface I>
    TInterfaceLogin<I> Login(ISensorModel &model, TSensorNum sn, TLoginType loginType);

    // Swaps the main and the reference box when every existing slot has no model or only one of the
    // asking model's name; false and nothing changed otherwise.
    bool ExchangePorts(ISensorModel &model);
    // Asks every model of the slot to rebuild its window, with the slot's cycles suspended.
    void Restart(TSensorNum sn);

    // The device menu of the box windows: the system's devices, the name of the slot's device, and
    // the user's choice, after which the slot's windows restart on the chosen device. Windows reach the
    // devices through the service alone.
    std::vector<TDeviceChoice> DeviceChoices() const;
    QString DeviceName(TSensorNum sn) const;
    void ChooseDevice(TSensorNum sn, const QString &ident);
    void RefreshMode(ISensorModel &model, TSensorNum sn);
    // The port choices of the options dialog: the names of the system's active devices, and a stored
    // port's identifier as its name and back (a text that names no device stays as it is).
    QStringList PortList() const;
    QString PortName(const QString &ident) const;
    QString PortIdent(const QString &name) const;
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
    // What the main box can do, as its driver answers while it is online, else by the model the main
    // slot expects: what the windows ask of it.
    TBoxCapabilities MainBoxCapabilities();

private:
    friend class TSensorLogin;

    TSensorClients &Slot(TSensorNum sn) const;
    [[noreturn]] static void MissingInterface(const char *name);
    void FreeSlot(TSensorNum sn);

    const std::unique_ptr<TSensorInfo> FSensorInfo;
    std::array<std::atomic<TSensorClients *>, 2> FClients{};
    std::array<std::unique_ptr<TSensorFactory>, 2> FFactories;
    bool FRestart = false;
    ISymbolLookup *FSymbols;
    TLoadVisible FLoadVisible;
    std::unique_ptr<TDeviceNotify> FDeviceNotify;
};

template <DriverInterface I>
TInterfaceLogin<I> TSensorServer::Login(ISensorModel &model, TSensorNum sn, TLoginType loginType)
{
    // Logged in first: under the slot's lock the ticker cannot replace the driver between the look-up
    // and the login.
    TSensorLogin login = Login(model, sn, loginType);
    ISensor &sensor = Sensor(sn);
    I *face = sensor.Interface<I>();
    if (!face)
        MissingInterface(InterfaceName<I>);
    return TInterfaceLogin<I>(std::move(login), *face, sensor);
}
