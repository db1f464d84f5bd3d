// Any process of the user may call the program's automation server on the session bus, with any names and
// with values of any D-Bus type. The program's parts are made in this process as main makes them (with a
// small window of the target's own beside them, whose action and file opening do nothing but count), and
// the input becomes calls of the nine methods over the bus: names of the windows, controls and actions
// there are or any text, values of every D-Bus type and nesting. Every call must be answered, a refused one
// with one of the server's errors (or the bus's own for arguments of another type) and without changing
// any control of any window; an action of the target's window runs once exactly when its call is answered
// without error. Runs under a session bus of its own (dbus-run-session), offscreen.
#include "app/main/Main.Messages.h"
#include "app/main/Startup.h"
#include "fuzz/FuzzEnvironment.h"
#include "program/Program.h"
#include "remote/Remote.Bus.h"
#include "remote/Remote.Server.h"
#include "ui/mvc/MVC.Controls.Vcl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDateTime>
#include <QEventLoop>
#include <QLineEdit>
#include <QRect>
#include <QSpinBox>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The nine methods with their arguments: n a name, i a number, v a value.
const struct
{
    const char *Name;
    const char *Arguments;
} Methods[] = {{"ExecAction", "nn"},  {"SetControl", "nnv"}, {"GetControl", "nn"},
               {"SetEntry", "nnniv"}, {"GetEntry", "nnni"},  {"OpenFile", "nnnn"},
               {"SaveFile", "nnnn"},  {"CloseForm", "nn"},   {"CloseDialog", "nn"}};
// The methods that run an action or close a window: called on the target's window only, since what the
// program's own windows do then (measure, print, end the program) is not what a fuzz run may set off.
bool Acts(const QString &method)
{
    return method == QLatin1String("ExecAction") || method == QLatin1String("OpenFile") ||
           method == QLatin1String("SaveFile") || method == QLatin1String("CloseForm");
}

// The target's window: an edit, a check box, a spin box, a frame-free edit of the same name inside a
// group, and an action and a file opening that count.
class TFuzzForm : public QWidget, public IRemoteProcess
{
public:
    TFuzzForm()
    {
        setObjectName(QStringLiteral("FuzzForm"));
        (new QLineEdit(this))->setObjectName(QStringLiteral("Edit1"));
        (new QCheckBox(this))->setObjectName(QStringLiteral("Check1"));
        (new QSpinBox(this))->setObjectName(QStringLiteral("Spin1"));
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("ActionCount"));
        QObject::connect(action, &QAction::triggered, this, [this] { ++Runs; });
    }
    void OpenFile(const QString &) override { ++Runs; }
    QFileDialog *RemoteFileDialog(const QString &) override { return nullptr; }

    int Runs = 0;
};

// The program's parts, the target's window and the names they hold, made once.
struct TProgramParts
{
    TProgramParts()
    {
        FuzzCheck(Startup.InitProgramInstance() == TStartup::inRun);
        Program = std::make_unique<TProgram>(*Startup.Options(), Arguments);
        Program->Form().show();
        Form.show();
        QEventLoop settle;
        QTimer::singleShot(2000, &settle, &QEventLoop::quit);
        settle.exec();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName().isEmpty())
                continue;
            Names << window->objectName();
            for (const QObject *child : window->findChildren<QObject *>())
                if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
                    Names << child->objectName();
        }
        Names.removeDuplicates();
    }

    const QStringList Arguments{QStringLiteral("Morvellant"), QStringLiteral("-SafeStart")};
    TStartup Startup{Arguments};
    std::unique_ptr<TProgram> Program;
    TFuzzForm Form;
    QStringList Names;
};

TProgramParts *Parts = nullptr;

// The values of every control of the open windows, with their enabled state.
QStringList Controls()
{
    QStringList values;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget *control : window->findChildren<QWidget *>())
            if (const auto proxy = TLink::BuildProxy(control, TLink::lfEdit))
                values << control->objectName() + u'=' + proxy->Value().toString() + u'/' +
                              QString::number(proxy->Enabled());
    }
    return values;
}

// The input, read from its start: bytes, numbers, texts and values of the bus.
class TReader
{
public:
    TReader(const std::uint8_t *data, std::size_t size) : FData(data), FLeft(size) {}

    std::uint8_t Byte()
    {
        if (FLeft == 0)
            return 0;
        --FLeft;
        return *FData++;
    }
    template <class T>
    T Number()
    {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char &byte : bytes)
            byte = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    // A name the windows hold (a first byte below 128) or a text of the input (its length first).
    QString Name()
    {
        const std::uint8_t pick = Byte();
        if (pick < 128 && !Parts->Names.isEmpty())
            return Parts->Names.at(pick % Parts->Names.size());
        return Text();
    }
    QString Text()
    {
        const std::size_t length = std::min<std::size_t>(Byte(), FLeft);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(FData), qsizetype(length));
        FData += length;
        FLeft -= length;
        // A text on the bus is valid UTF-8 without a null character.
        return QString(text).remove(QChar(0));
    }
    // A value of any type the bus carries, nested up to depth.
    QVariant Value(int depth)
    {
        switch (Byte() % (depth > 0 ? 18 : 14)) {
        case 0:
            return bool(Byte() & 1);
        case 1:
            return QVariant::fromValue(Byte());
        case 2:
            return QVariant::fromValue(Number<short>());
        case 3:
            return QVariant::fromValue(Number<ushort>());
        case 4:
            return Number<int>();
        case 5:
            return Number<uint>();
        case 6:
            return Number<qlonglong>();
        case 7:
            return Number<qulonglong>();
        case 8:
            return Number<double>();
        case 9:
            return Text();
        case 10:
            return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Pfad/") + QString::number(Byte())));
        case 11: {
            static const char *const signatures[] = {"s", "a{sv}", "(iiii)", "v", "aay"};
            return QVariant::fromValue(QDBusSignature(QLatin1String(signatures[Byte() % 5])));
        }
        case 12: {
            const QString text = Text();
            return text.toUtf8();
        }
        case 13:
            return QStringList{Text(), Text()};
        case 14: {
            QVariantList list;
            for (int count = Byte() % 4; count > 0; --count)
                list << QVariant::fromValue(QDBusVariant(Value(depth - 1)));
            return list;
        }
        case 15: {
            QVariantMap map;
            for (int count = Byte() % 4; count > 0; --count)
                map.insert(Text(), QVariant::fromValue(QDBusVariant(Value(depth - 1))));
            return map;
        }
        case 16:
            return QVariant::fromValue(QDBusVariant(Value(depth - 1)));
        default:
            switch (Byte() % 4) {
            case 0: {
                const QPoint topLeft(Number<int>(), Number<int>());
                return QRect(topLeft, QPoint(Number<int>(), Number<int>()));
            }
            case 1:
                return QPoint(Number<int>(), Number<int>());
            case 2:
                return QDateTime::fromSecsSinceEpoch(Number<qint32>(), Qt::UTC);
            default:
                return QSizeF(Number<double>(), Number<double>());
            }
        }
    }
    bool Empty() const { return FLeft == 0; }

private:
    const std::uint8_t *FData;
    std::size_t FLeft;
};

// The message of the last call's error.
QString LastError;

// A call of the shared object "/Remote" as a client sends it; the error's name, empty when answered.
QString Call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(RemoteBusName(ProgramServiceName()), QStringLiteral("/Remote"),
                                       QLatin1String(RemoteInterface), method);
    call.setArguments(arguments);
    QDBusPendingCallWatcher answer(QDBusConnection::sessionBus().asyncCall(call, 20000));
    QEventLoop loop;
    QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!answer.isFinished())
        loop.exec();
    FuzzCheck(answer.isFinished());
    // A call the server does not answer ends in the bus's time-out: the server must answer every call.
    FuzzCheck(answer.error().type() != QDBusError::Timeout && answer.error().type() != QDBusError::NoReply);
    if (answer.isError())
        LastError = answer.error().message();
    return answer.isError() ? answer.error().name() : QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "Morvellant";
    static char *argv[] = {name, nullptr};
    // The application object and the parts live until the process ends, never destroyed: at the end
    // Qt's own static objects made during the run go first, and an application object destroyed after
    // them fails inside Qt.
    static const QApplication *application = new QApplication(argc, argv);
    Q_UNUSED(application);
    QApplication::setApplicationName(QStringLiteral("Morvellant"));
    if (!QDBusConnection::sessionBus().isConnected()) {
        fprintf(stderr, "No session bus: run the target under dbus-run-session.\n");
        std::exit(1);
    }
    Parts = new TProgramParts;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0;
    TReader input(data, size);
    // Calls until the input ends, each its method and its arguments; the shared object is released at
    // the end, so that no input leaves dialog answers or the remote mode to the next.
    for (int calls = 0; calls < 8 && !input.Empty(); ++calls) {
        const std::uint8_t choice = input.Byte();
        const auto &called = Methods[choice % 9];
        const QString method = QLatin1String(called.Name);
        QVariantList arguments;
        for (const char *kind = called.Arguments; *kind; ++kind) {
            if (*kind == 'n')
                arguments << input.Name();
            else if (*kind == 'i')
                arguments << input.Number<int>();
            else
                arguments << QVariant::fromValue(QDBusVariant(input.Value(3)));
        }
        // Now and then an argument of another type than the method takes, which the bus refuses.
        if (choice >= 240)
            arguments.last() = QVariant::fromValue(input.Byte());
        const QWidget *window =
            arguments.isEmpty() ? nullptr : TRemote::FindForm(arguments.first().toString());
        if (Acts(method) && window && window != &Parts->Form)
            continue;
        const QStringList before = Controls();
        const int runs = Parts->Form.Runs;
        const QString error = Call(method, arguments);
        if (error.isEmpty()) {
            // Answered: the action ran, or the file was opened, once.
            if (method == QLatin1String("ExecAction") || method == QLatin1String("OpenFile"))
                FuzzCheck(Parts->Form.Runs == runs + 1);
            continue;
        }
        const bool known = error == QLatin1String(RemoteErrorName) ||
                           error == QLatin1String(RemoteFailedName) ||
                           error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
                           error == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs");
        if (!known)
            fprintf(stderr, "%s answered %s: %s\n", qPrintable(method), qPrintable(error),
                    qPrintable(LastError));
        FuzzCheck(known);
        FuzzCheck(Controls() == before);
        FuzzCheck(Parts->Form.Runs == runs);
    }
    FuzzCheck(Call(QStringLiteral("Release"), {}).isEmpty());
    // A window the calls closed opens again for the next input.
    Parts->Form.show();
    return 0;
}
