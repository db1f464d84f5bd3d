/*
 * Keeps the settings of one serial port, stores them under a registry key and reads from the port
 * within time limits. The constructor loads the stored values into FParam, SetParameter merges new
 * ones and writes them back, and Open applies FParam to the port. A change made while the port is
 * open therefore takes effect only at the next Open. Port failures leave as ECommError, after the
 * error state of FPort has been cleared.
 */
#include "rurudov/Communications.h"

#include "foundation/registry/RegNode.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRurudov, "morv.rurudov")

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Communications", text);
}

// The node of the five stored values, bound to param.
std::unique_ptr<TRegNode> SettingsNode(const QString &key, TCommParam &param)
{
    // Built from the last item to the first, because each item takes over the next one through
    // std::move; the finished chain runs Port, Baud, Data, Stop, Parity. The items are bound to
    // param, which must outlive the node.
    auto parity =
        std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("Parity"), param.Parity, 0, TRegFlags());
    auto stop = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("Stop"), param.StopBits, 0,
                                                         TRegFlags(), std::move(parity));
    auto data = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("Data"), param.DataBits, 8,
                                                         TRegFlags(), std::move(stop));
    auto baud = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("Baud"), param.BaudRate, 9600,
                                                         TRegFlags(), std::move(data));
    auto port = std::make_unique<TRegItem<QString>>(
        QStringLiteral("Port"), param.Port, QStringLiteral("/dev/ttyS0"), TRegFlags(), std::move(baud));
    return std::make_unique<TRegNode>(HKEY_CURRENT_USER, key, TRegFlags(), std::move(port));
}

int OsCode(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return 2;
    case QSerialPort::PermissionError:
        return 5;
    default:
        return 31;
    }
}
} // namespace

TComm::TComm(const TCommParam &defaultParam, const TCommTimeouts &timeouts, const QString &regKey)
    : FRegKey(regKey), FParam(defaultParam), FTimeouts(timeouts), FPort(std::make_unique<QSerialPort>())
{
    // FParam already holds the caller's defaults here, and Read puts the stored values in their
    // place. The node lives only for this statement.
    SettingsNode(FRegKey, FParam)->Read();
}

// Defined here because destroying the unique_ptr needs the complete QSerialPort, which the header
// only declares.
TComm::~TComm() = default;

void TComm::SetParameter(const TCommParam &value)
{
    FParam = MergeCommParam(FParam, value);
    WriteSettings();
}

void TComm::WriteSettings()
{
    // The node is bound to a copy, so writing cannot change FParam.
    TCommParam stored = FParam;
    SettingsNode(FRegKey, stored)->Write();
}

bool TComm::IsOpen() const
{
    return FPort->isOpen();
}

void TComm::RaisePortError()
{
    // Code and text are fetched before clearError, which resets both.
    const QSerialPort::SerialPortError error = FPort->error();
    const QString text = FPort->errorString();
    FPort->clearError();
    throw ECommError(OsCode(error), text);
}

void TComm::Open()
{
    // QSerialPort refuses to open twice, so a second Open closes first and thereby applies changed
    // settings.
    Close();
    FPort->setPortName(FParam.Port);
    if (!FPort->open(QIODevice::ReadWrite))
        RaisePortError();
    // Indexed by the stored numbers, so the order here is the order of the lists in FillStopBits
    // and FillParities.
    static constexpr QSerialPort::StopBits StopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                         QSerialPort::TwoStop};
    static constexpr QSerialPort::Parity Parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                       QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                       QSerialPort::SpaceParity};
    // Linux knows neither four data bits nor one and a half stop bits, whatever the port answers.
    const bool set = FPort->setBaudRate(FParam.BaudRate) && FParam.DataBits >= 5 && FParam.StopBits != 1 &&
                     FPort->setDataBits(QSerialPort::DataBits(FParam.DataBits)) &&
                     FPort->setStopBits(StopBits[std::clamp(FParam.StopBits, 0, 2)]) &&
                     FPort->setParity(Parities[std::clamp(FParam.Parity, 0, 4)]) &&
                     FPort->setFlowControl(QSerialPort::NoFlowControl);
    // The chain stops at the first refusal. If it was one of the checks on FParam, such as 4 data
    // bits, the port itself has no error to report and the general text is used.
    if (!set) {
        const QString text = FPort->error() == QSerialPort::NoError
                                 ? Tr("Die Einstellungen des Ports werden nicht unterstützt")
                                 : FPort->errorString();
        FPort->clearError();
        // Leaves no port open with half of its settings applied; the text was taken before.
        FPort->close();
        throw ECommError(OsCode(QSerialPort::UnsupportedOperationError), text);
    }
}

void TComm::Close()
{
    if (FPort->isOpen())
        FPort->close();
}

QByteArray TComm::Read(int bufferSize, int maxSize, int limitMs)
{
    QByteArray data;
    if (!FPort->isOpen())
        return data;
    // With a multiplier of 10, a size of 20 and a constant of 500, the first byte is awaited for
    // 700 ms.
    const int total = FTimeouts.ReadTotalTimeoutMultiplier * bufferSize + FTimeouts.ReadTotalTimeoutConstant;
    // A pause between two bytes shorter than a scheduler's turn is no end of the label.
    const int interval = std::max(FTimeouts.ReadIntervalTimeout, 100);
    const QDeadlineTimer limit(limitMs);
    // Ends a read that hit the size or time limit: logs the bytes received and the milliseconds
    // used, then returns what came.
    const auto cut = [&] {
        qCWarning(lcRurudov).noquote() << Tr("Lesen von %1 nach %2 Bytes und %3 ms abgebrochen")
                                              .arg(FParam.Port)
                                              .arg(data.size())
                                              .arg(limitMs - std::max<qint64>(limit.remainingTime(), 0));
        return data;
    };
    // The long wait counts for the first bytes only; after each read it becomes the interval.
    int wait = total;
    while (data.size() < maxSize) {
        const qint64 left = limit.remainingTime();
        if (left <= 0)
            return cut();
        // With 80 ms left and an interval of 100, the wait is shortened to 80 ms, and silence then
        // does not prove that the sender has finished.
        const bool last = left <= wait;
        // Bytes already buffered are taken without waiting, as waitForReadyRead waits for new ones
        // and could time out over them.
        if (FPort->bytesAvailable() == 0 && !FPort->waitForReadyRead(int(last ? left : wait))) {
            if (FPort->error() != QSerialPort::NoError && FPort->error() != QSerialPort::TimeoutError)
                RaisePortError();
            // A time-out is the normal end of a read and must not be left behind as an error for
            // later calls.
            FPort->clearError();
            // The port stayed quiet, unless the wait was cut short by the limit.
            return last ? cut() : data;
        }
        data += FPort->read(maxSize - data.size());
        wait = interval;
    }
    // Reached when maxSize is used up, which counts as cut even if the sender had just finished.
    return cut();
}

QStringList GetCommPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    return names;
}
