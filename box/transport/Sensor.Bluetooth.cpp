/*
 * Carries a box's byte stream over Bluetooth LE and supplies the device list with boxes.
 * TBleManager adds paired boxes from the system's list and replaces them with connectable ones as
 * advertisements arrive; opening such a TBleDevice starts a TBleThread that connects, switches
 * notifications on and serves two chunk queues. Write() and Read() only touch those queues and
 * signal the thread, while data from the box arrives on the radio's thread. Credits limit both
 * directions: a chunk costs one, and the receiver grants new ones. When the thread ends, the
 * device drops its link and needs a replacement from discovery.
 */
#include "box/transport/Sensor.Bluetooth.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/transport/Sensor.BlueZ.h"
#include "foundation/base/DebugFlags.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

const QBluetoothUuid BleDataService(QStringLiteral("{0000FEFB-0000-1000-8000-00805F9B34FB}"));

namespace {
// The firmware's name of a box that has not yet got its own.
const QString GenericBoxName = QStringLiteral("Quarnetix");

// Limits the sum of chunks granted but not yet received and chunks still queued for Read().
constexpr int CreditLimit = 100;
// With the idle wait of 250 ms, 120 waits keep a closed link alive for about 30 seconds.
constexpr int CloseWaits = 120;
constexpr int IdleWaitMs = 250;

QString LogLine(const QString &text)
{
    return QStringLiteral(">> %1 <<").arg(text);
}
} // namespace

int DataUuidNumber(const QBluetoothUuid &uuid)
{
    // The last 12 of the 16 bytes identify the family and the first four hold the number, highest
    // byte first: 00000003 with the family's tail gives 3. A foreign UUID gives 0, just as number
    // 0 of the family does.
    const QByteArray bytes = uuid.toRfc4122();
    const QByteArray family = BleCharacteristicUuid(0).toRfc4122();
    if (bytes.mid(4) != family.mid(4))
        return 0;
    return static_cast<int>(static_cast<uint8_t>(bytes[0]) << 24 | static_cast<uint8_t>(bytes[1]) << 16 |
                            static_cast<uint8_t>(bytes[2]) << 8 | static_cast<uint8_t>(bytes[3]));
}

QString CharacteristicName(const QBluetoothUuid &uuid)
{
    static const char *const names[] = {"Data-Out", "Data-In", "In-Credits", "Out-Credits"};
    const int number = DataUuidNumber(uuid);
    // The table starts at number 1, hence the shift by one: 4 gives "Out-Credits", while 5 goes on
    // to "Unknown.5".
    if (number >= 1 && number <= 4)
        return QLatin1String(names[number - 1]);
    if (number != 0)
        return QStringLiteral("Unknown.%1").arg(number);
    const QString known = QBluetoothUuid::characteristicToString(
        static_cast<QBluetoothUuid::CharacteristicType>(uuid.toUInt16()));
    return known.isEmpty() ? uuid.toString(QUuid::WithoutBraces) : known;
}

QString GattStatusText(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Success");
    case 2:
        return QStringLiteral("Read Not Permitted");
    case 3:
        return QStringLiteral("Write Not Permitted");
    case 5:
        return QStringLiteral("Insufficient Autentication");
    case 6:
        return QStringLiteral("Request Not Supported");
    case 7:
        return QStringLiteral("Invalid Offset");
    case 13:
        return QStringLiteral("Invalid Attribute Length");
    case 15:
        return QStringLiteral("Insufficient Encryption");
    case 257:
        return QStringLiteral("Failure");
    default:
        return QString::number(status);
    }
}

bool IsBoxName(const QString &name)
{
    // "VQ12 BT" and "ZUN12 BT" pass, "VQ12" does not; a name that starts with the generic one
    // passes with any ending. Case matters.
    if ((name.startsWith(QLatin1String("VQ")) || name.startsWith(QLatin1String("ZUN"))) &&
        name.endsWith(QLatin1String(" BT")))
        return true;
    return name.startsWith(GenericBoxName);
}

// Builds an entry without link and queues: Open() starts no thread for it, Write() discards its
// data and Read() returns 0.
TBleDevice::TBleDevice(const TSetup &setup) : FName(setup.BleName), FIdent(setup.Ident)
{
    FState = dsNotOpen;
    FLastSeen = setup.LastSeen;
}

// Members are initialised in the order of their declaration, so FName and FIdent have to be
// declared before FDevice, which takes link over and leaves it empty.
TBleDevice::TBleDevice(std::unique_ptr<IBleLink> link)
    : FName(link->LocalName()), FIdent(link->Identifier()), FDevice(std::move(link)),
      FWriteBuffer(
          std::make_unique<TChunkQueue>(25, std::chrono::milliseconds(500), std::chrono::milliseconds(10))),
      FReadBuffer(
          std::make_unique<TChunkQueue>(100, std::chrono::milliseconds(500), std::chrono::milliseconds(10)))
{
    FState = dsActive;
    FLastSeen = QDateTime::currentDateTime();
}

TBleDevice::~TBleDevice()
{
    // Waiting happens without the device's lock, which the thread's end handler takes.
    if (FBleThread) {
        // The thread refers to this object's link and queues, so it must have ended before they
        // are destroyed.
        FBleThread->Terminate();
        FBleThread->wait();
    }
}

QString TBleDevice::Name() const
{
    return FName;
}

QString TBleDevice::Identifier() const
{
    return FIdent;
}

TBoxType TBleDevice::BoxType() const
{
    return btOT3;
}

void TBleDevice::Open()
{
    const std::lock_guard lock(FMutex);
    // An ended thread is removed; one that lingers after Close() is kept along with its
    // connection. A new thread starts only while the link exists, and ThreadTerminated() releases
    // that, so this object does not connect a second time.
    if (FBleThread && FBleThread->Ended()) {
        FBleThread->wait();
        FBleThread.reset();
    } else if (FBleThread) {
        FBleThread->SetDelayedTerminate(false);
    }
    if (FState == dsActive && FDevice && !FBleThread) {
        FTerminated = false;
        FBleThread =
            std::make_unique<TBleThread>(*FDevice, *FWriteBuffer, *FReadBuffer, FOnError,
                                         [this](std::exception_ptr error) { ThreadTerminated(error); });
        FBleThread->start();
        TLogger::Message(LogLine(QStringLiteral("Initiate")));
    }
    TDevice::Open();
}

void TBleDevice::Close()
{
    const std::lock_guard lock(FMutex);
    TDevice::Close();
    // The thread is not stopped here: it keeps the connection and counts idle waits, so an Open()
    // in the meantime needs no new connection.
    if (FBleThread)
        FBleThread->SetDelayedTerminate(true);
}

bool TBleDevice::IsOpen()
{
    const std::lock_guard lock(FMutex);
    const bool open =
        TDevice::IsOpen() && FBleThread && !FBleThread->DelayedTerminate() && FBleThread->IsReady();
    // The query also corrects the state: FIsOpen is cleared when the thread is missing, closing or
    // not ready.
    if (!open)
        FIsOpen = false;
    return open;
}

bool TBleDevice::HasThread() const
{
    const std::lock_guard lock(FMutex);
    return FBleThread && !FBleThread->Ended();
}

int TBleDevice::StdWaitTime(TJob) const
{
    // Longer while a debugger holds the program now and then.
    static const bool debugged = [] {
        // Linux gives the ID of the tracing process here, 0 for none; the text after the 10
        // characters of "TracerPid:" up to the line end is compared. The result is static, so a
        // debugger attached after the first call goes unnoticed.
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = status.readAll();
        const int at = text.indexOf("TracerPid:");
        return at >= 0 && text.mid(at + 10, text.indexOf('\n', at) - at - 10).trimmed() != "0";
    }();
    return debugged ? 500 : 300;
}

void TBleDevice::SetOnError(TThreadError handler)
{
    const std::lock_guard lock(FMutex);
    TDevice::SetOnError(handler);
    // The running thread holds its own copy of the handler, which has to be replaced as well.
    if (FBleThread)
        FBleThread->SetOnError(std::move(handler));
}

void TBleDevice::Write(const TPage &page, int size)
{
    if (!FWriteBuffer)
        return;
    for (int offset = 0; offset < size; offset += ChunkSize) {
        const int length = std::min(ChunkSize, size - offset);
        // A chunk that cannot be queued within the push time-out is dropped; the conversation's
        // reply check notices the gap.
        FWriteBuffer->Push(QByteArray(reinterpret_cast<const char *>(page.data()) + offset, length));
    }
    // Locked only after the loop, so that a full queue does not hold up Open(), Close() or
    // IsOpen().
    const std::lock_guard lock(FMutex);
    if (FBleThread)
        FBleThread->SignalTransmit();
}

int TBleDevice::Read(TPage &page)
{
    if (!FReadBuffer)
        return 0;
    int count = 0;
    // Copies what fits and keeps the tail in FReadRest for the next call, so no byte is lost when
    // a chunk is longer than the space left.
    const auto place = [&](const QByteArray &chunk) {
        const int length =
            std::min<int>(static_cast<int>(page.size()) - count, static_cast<int>(chunk.size()));
        std::memcpy(page.data() + count, chunk.constData(), length);
        count += length;
        if (length < chunk.size())
            FReadRest = chunk.mid(length);
    };
    if (!FReadRest.isEmpty()) {
        // exchange() empties FReadRest before place() may store a new tail in it.
        place(std::exchange(FReadRest, QByteArray()));
    } else {
        const std::optional<QByteArray> chunk = FReadBuffer->Pop();
        if (!chunk)
            return 0;
        place(*chunk);
    }
    // More chunks are taken only while a whole ChunkSize fits and no tail is pending, as the tail
    // must be delivered first. Were ChunkSize 20 and the page 50 bytes, two full chunks would be
    // read and 10 bytes stay free.
    while (FReadRest.isEmpty() && static_cast<int>(page.size()) - count >= ChunkSize) {
        const std::optional<QByteArray> chunk = FReadBuffer->TryPop();
        if (!chunk)
            break;
        place(*chunk);
    }
    // Reading made room: the thread may grant the box new credits.
    const std::lock_guard lock(FMutex);
    if (FBleThread)
        FBleThread->SignalTransmit();
    return count;
}

// Called by the ending thread. It destroys the link, so run() must not use the link afterwards.
// error is null when the thread ended on request or through a disconnection.
void TBleDevice::ThreadTerminated(std::exception_ptr error)
{
    TThreadError onError;
    {
        const std::lock_guard lock(FMutex);
        FTerminated = true;
        FDevice.reset();
        FState = dsNotOpen;
        onError = FOnError;
    }
    // Called outside the lock, so that the handler can use this device without blocking itself.
    if (error && onError)
        onError(error);
    TLogger::Message(LogLine(QStringLiteral("Terminate")));
}

TBleDevice::TBleThread::TBleThread(IBleLink &device, TChunkQueue &writeBuffer, TChunkQueue &readBuffer,
                                   TThreadError onError, TEnded ended)
    : FDevice(device), FWriteBuffer(writeBuffer), FReadBuffer(readBuffer), FOnError(std::move(onError)),
      FOnEnded(std::move(ended))
{
    setObjectName(QStringLiteral("BLE"));
}

TBleDevice::TBleThread::~TBleThread()
{
    // run() uses the members, so it has to return before they are destroyed.
    Terminate();
    wait();
}

void TBleDevice::TBleThread::SetDelayedTerminate(bool value)
{
    FDelayedTerminate = value;
    const std::lock_guard lock(FEventMutex);
    // Restarted on each change, so that every Close() gets the full waiting time.
    FCloseCounter = 0;
}

void TBleDevice::TBleThread::SetOnError(TThreadError handler)
{
    const std::lock_guard lock(FHandlerMutex);
    FOnError = std::move(handler);
}

void TBleDevice::TBleThread::Terminate()
{
    FTerminate = true;
    // Notifying under the mutex closes the gap between a waiter's check of the condition and its
    // sleep, in which the wake-up would be lost.
    const std::lock_guard lock(FEventMutex);
    FEvent.notify_all();
}

void TBleDevice::TBleThread::SignalTransmit()
{
    const std::lock_guard lock(FEventMutex);
    // The flag outlasts the notification: a signal sent while the thread is busy is found at its
    // next wait, and several signals merge into one.
    FTransmit = true;
    FEvent.notify_all();
}

bool TBleDevice::TBleThread::WaitFor(bool &event, int milliseconds)
{
    std::unique_lock lock(FEventMutex);
    FEvent.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return event || FTerminate; });
    // True only if the event was set, which also consumes it; a time-out or a termination without
    // the event gives false.
    return std::exchange(event, false);
}

void TBleDevice::TBleThread::ReportError(std::exception_ptr error)
{
    // Held during the call, so once SetOnError() returns, the former handler is no longer running.
    const std::lock_guard lock(FHandlerMutex);
    if (FOnError)
        FOnError(error);
}

void TBleDevice::TBleThread::run()
{
    std::exception_ptr error;
    try {
        ConnectDevice();
        if (!Terminating()) {
            StartNotifications();
            while (!Terminating()) {
                // An error in one round is reported and the loop goes on; a failure while
                // connecting or switching notifications on ends the thread instead.
                try {
                    if (WaitFor(FTransmit, IdleWaitMs))
                        Transmit();
                    else
                        CountIdle();
                    TopUpReadCredits();
                } catch (...) {
                    ReportError(std::current_exception());
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Clean-up failures would only hide the reason the thread ends.
    try {
        if (FNotifyCredits)
            FDevice.SetNotifications(4, false);
        if (FNotifyData)
            FDevice.SetNotifications(2, false);
        FDevice.Disconnect();
    } catch (...) {
    }
    // The handlers refer to this object, so they are removed before it can be destroyed.
    FDevice.SetHandlers({});
    FOnEnded(error);
    // Set last, after the end handler has released the device's mutex, because Open() waits for an
    // ended thread while holding that mutex.
    FEnded = true;
}

void TBleDevice::TBleThread::ConnectDevice()
{
    // In the order of THandlers: Read, Written, Connected, Disconnected. They are set before
    // Connect() so that no early event is missed.
    FDevice.SetHandlers({
        [this](const QBluetoothUuid &c, const QByteArray &value, int status) {
            CharacteristicRead(c, value, status);
        },
        [this](const QBluetoothUuid &c, int status) { CharacteristicWritten(c, status); },
        [this] {
            {
                const std::lock_guard lock(FEventMutex);
                FConnected = true;
                FEvent.notify_all();
            }
            TLogger::Message(LogLine(QStringLiteral("Connected")));
        },
        [this] {
            TLogger::Message(LogLine(QStringLiteral("Disconnected")));
            Terminate();
        },
    });
    FDevice.Connect();
    FReady = false;
    QElapsedTimer retries;
    retries.start();
    const bool details = HasDebugFlag(debugLogBLEdetails_OT3);
    if (details)
        TLogger::Message(LogLine(QStringLiteral("Discover Services")));
    // FindCharacteristics() does not wait for the search, so this polls about every 100 ms and
    // raises errNoBlue at the first failed attempt after more than 500 ms.
    while (!FDevice.FindCharacteristics(BleDataService)) {
        if (Terminating())
            return;
        if (retries.elapsed() > 500)
            throw ESensor(errNoBlue, uint8_t{0});
        // An event that nobody sets turns WaitFor() into a pause that Terminate() can cut short.
        bool never = false;
        WaitFor(never, 100);
    }
    if (details)
        TLogger::Message(LogLine(QStringLiteral("Success")));
    if (Terminating())
        return;
    // Without the connect notification the thread ends quietly.
    if (!WaitFor(FConnected, 1000))
        Terminate();
}

void TBleDevice::TBleThread::StartNotifications()
{
    // Both notifications are on before the first grant, because the box may send data as soon as
    // it has credits.
    FDevice.SetNotifications(4, true);
    FNotifyCredits = true;
    FDevice.SetNotifications(2, true);
    FNotifyData = true;
    int grant = 0;
    {
        const std::lock_guard lock(FCreditMutex);
        // With FReadCredits at 0 this reserves the full 100.
        grant = ReserveReadCredits(CreditLimit - FReadCredits);
    }
    GrantReadCredits(grant);
    if (HasDebugFlag(debugLogBLEdetails_OT3))
        TLogger::Message(LogLine(QStringLiteral("Ready")));
}

void TBleDevice::TBleThread::Transmit()
{
    // The credit is checked before a chunk is taken: without credits the chunks stay queued until
    // characteristic 4 brings new ones and signals the thread.
    while (FWriteCredits > 0) {
        const std::optional<QByteArray> chunk = FWriteBuffer.Pop();
        if (!chunk)
            return;
        AddWriteCredits(-1);
        FDevice.WriteValue(1, *chunk);
        TLogger::Write(static_cast<int>(chunk->size()));
    }
}

void TBleDevice::TBleThread::CountIdle()
{
    if (!FDelayedTerminate)
        return;
    const std::lock_guard lock(FEventMutex);
    // Only waits that end without a signal are counted; the 121st after Close() ends the thread.
    if (++FCloseCounter > CloseWaits) {
        FTerminate = true;
        FEvent.notify_all();
    }
}

void TBleDevice::TBleThread::CharacteristicRead(const QBluetoothUuid &characteristic, const QByteArray &value,
                                                int status)
{
    if (status == 0) {
        switch (DataUuidNumber(characteristic)) {
        case 2:
            ReceiveData(value);
            break;
        case 4:
            // The first byte is the number of added credits, read as unsigned: 0xFF adds 255
            // instead of subtracting 1.
            AddWriteCredits(value.isEmpty() ? 0 : static_cast<uint8_t>(value[0]));
            SignalTransmit();
            break;
        default:
            break;
        }
    }
    // The first read or notification makes the link ready, whatever its characteristic or status.
    FReady = true;
    TLogger::Transfer(QStringLiteral(">> Read %s -> %s <<"),
                      {CharacteristicName(characteristic), GattStatusText(status)});
}

void TBleDevice::TBleThread::CharacteristicWritten(const QBluetoothUuid &characteristic, int status)
{
    TLogger::Transfer(QStringLiteral(">> Write %s -> %s <<"),
                      {CharacteristicName(characteristic), GattStatusText(status)});
}

void TBleDevice::TBleThread::ReceiveData(const QByteArray &chunk)
{
    TLogger::Read(static_cast<int>(chunk.size()));
    int grant = 0;
    {
        const std::lock_guard lock(FCreditMutex);
        // The chunk leaves the credits and enters the queue under one lock. Otherwise
        // TopUpReadCredits() could run in between, count it in neither and grant one too many.
        ReserveReadCredits(-1);
        FReadBuffer.Push(chunk);
        // Grants are bundled until fewer than two credits remain: with 1 left and 30 chunks
        // queued, the box gets 100 - 30 - 1 = 69 more.
        if (FReadCredits < 2)
            grant = ReserveReadCredits(CreditLimit - static_cast<int>(FReadBuffer.Size()) - FReadCredits);
    }
    GrantReadCredits(grant);
}

void TBleDevice::TBleThread::TopUpReadCredits()
{
    // Without this the box would stall for good once the conversation fell behind by all credits:
    // grants otherwise only follow received chunks.
    int grant = 0;
    {
        const std::lock_guard lock(FCreditMutex);
        if (FNotifyData && FReadCredits < 2)
            grant = ReserveReadCredits(CreditLimit - static_cast<int>(FReadBuffer.Size()) - FReadCredits);
    }
    GrantReadCredits(grant);
}

int TBleDevice::TBleThread::ReserveReadCredits(int n)
{
    // Call this with FCreditMutex held. Credits are booked before they are sent, so the other
    // thread does not grant the same ones again.
    FReadCredits += n;
    LogCredits("In-Credits", n, FReadCredits);
    return n;
}

void TBleDevice::TBleThread::GrantReadCredits(int n)
{
    // Never under the credit lock: the write waits for the radio's thread, which takes that lock to
    // deliver the box's data. Grants only add up, so their order on the air does not matter.
    if (n > 0)
        FDevice.WriteValue(3, QByteArray(1, static_cast<char>(n)));
}

void TBleDevice::TBleThread::AddWriteCredits(int n)
{
    // The total comes from the addition itself, since the radio's thread adds credits while the
    // BLE thread spends them.
    const int total = FWriteCredits += n;
    LogCredits("Out-Credits", n, total);
}

void TBleDevice::TBleThread::LogCredits(const char *name, int n, int total)
{
    if (!HasDebugFlag(debugLogBLEcredits_OT3))
        return;
    TLogger::Transfer(QStringLiteral(">> %s %d %s = %d <<"),
                      {n < 0 ? "Sub" : "Add", std::abs(n), name, total});
}

TBleManager::TBleManager(TDeviceMan &manager, TMonitor &managerLock, std::unique_ptr<IBleRadio> radio,
                         QDBusConnection bus)
    : TClassManager(manager), FManagerLock(managerLock), FManager(std::move(radio)), FBus(std::move(bus))
{}

TBleManager::~TBleManager()
{
    // The discovery callback refers to this manager, so discovery has to stop before it is
    // destroyed.
    StopDiscovery();
}

void TBleManager::ScanDevices(TScanMode scanMode)
{
    switch (scanMode) {
    case smList:
        ScanSystemDevices();
        break;
    case smStart:
        StartDiscovery();
        break;
    case smStop:
        StopDiscovery();
        break;
    }
}

void TBleManager::ScanSystemDevices()
{
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    for (const TBlueZDevice &known : BlueZDevices(FBus)) {
        // Compares UUIDs rather than texts, so upper or lower case makes no difference.
        const bool hasService = std::any_of(known.Uuids.begin(), known.Uuids.end(), [](const QString &uuid) {
            return QBluetoothUuid(uuid) == BleDataService;
        });
        if (!known.Paired || !hasService || !IsBoxName(known.Name) ||
            !address.match(known.Address).hasMatch())
            continue;
        // The identifier that discovery gives the same box, so that it replaces this entry.
        const QString ident = QString(known.Address).remove(QLatin1Char(':')).toUpper();
        if (TDevice *listed = FDeviceManager.InList(ident)) {
            // Only raises a lower state, so a box that discovery has made active stays active.
            if (listed->State() < dsNotOpen)
                listed->SetState(dsNotOpen);
        } else {
            FDeviceManager.Add(
                std::make_unique<TBleDevice>(TBleDevice::TSetup{known.Name, ident, QDateTime()}));
        }
    }
}

void TBleManager::StartDiscovery()
{
    if (FDiscover || !FManager->GattClientSupported())
        return;
    try {
        FManager->StartDiscovery(BleDataService, [this](std::unique_ptr<IBleLink> link) {
            // Runs on the radio's thread, where an exception would pass into Qt's event loop; it
            // is logged and discovery goes on.
            try {
                DeviceDiscovered(std::move(link));
            } catch (const std::exception &error) {
                TLogger::Error(error);
            }
        });
        // Set only after a successful start, so that the next smStart can try again after a
        // failure.
        FDiscover = true;
    } catch (const std::exception &) {
        // An adapter that cannot discover leaves discovery off.
    }
}

void TBleManager::StopDiscovery()
{
    if (!FDiscover)
        return;
    FManager->StopDiscovery();
    FDiscover = false;
}

void TBleManager::DeviceDiscovered(std::unique_ptr<IBleLink> link)
{
    if (HasDebugFlag(debugLogBLEdetails_OT3))
        TLogger::Message(LogLine(QStringLiteral("Discover %1").arg(link->Identifier())));
    const TMonitorLock lock(FManagerLock, std::chrono::milliseconds(10000));
    if (TDevice *listed = FDeviceManager.InList(link->Identifier())) {
        // An entry at dsActive or above keeps its own link, and the new one is dropped on return.
        // A listed box is recognised by its identifier alone, whereas a new one must also carry a
        // box name.
        if (listed->State() < dsActive)
            FDeviceManager.Replace(*listed, std::make_unique<TBleDevice>(std::move(link)));
    } else if (IsBoxName(link->LocalName())) {
        FDeviceManager.Insert(std::make_unique<TBleDevice>(std::move(link)));
    }
}
