// Any program on the session bus may send macros and pokes to the DDE topic "System". Any text, as an
// Execute that the topic hands to the main window's macro reader or as a poke of one of the topic's
// items, must be taken without a crash, a leak or undefined behaviour. A macro read must be made of
// the text's first line and read again the same when written out plainly (its text quoted as a client
// quotes it); a poked item must hold the lines of the text, which its whole text gives back. Runs under
// a session bus of its own (dbus-run-session), in the run's own folders.
#include "app/main/DDE.Form.h"
#include "app/main/Main.MacroParse.h"
#include "foundation/dde/DDE.Bus.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"
#include "foundation/dde/DDE.SrvrConv.h"
#include "fuzz/FuzzEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool HasAny(const QString &text, const char *characters)
{
    for (const char *c = characters; *c; ++c)
        if (text.contains(QLatin1Char(*c)))
            return true;
    return false;
}

// What the main window gets: the macro of the first line.
void CheckMacro(const QStringList &lines)
{
    FuzzCheck(!lines.isEmpty());
    const QString &line = lines.first();
    const std::optional<TMacro> macro = ParseMacro(lines);
    const qsizetype open = line.indexOf(QLatin1Char('['));
    FuzzCheck(macro.has_value() == (open >= 0 && line.indexOf(QLatin1Char(']'), open) >= 0));
    if (!macro)
        return;
    FuzzCheck(line.contains(macro->Command) && macro->Command == macro->Command.trimmed());
    // Inside the quotes a double quote stands twice: the text stands in the line with its quotes doubled.
    const QString quoted = MacroText(macro->Text);
    FuzzCheck(line.contains(quoted.mid(1, quoted.size() - 2)));
    FuzzCheck(macro->Number == 0 || macro->Text.isEmpty());
    if (macro->Command.isEmpty() || HasAny(macro->Command, "[]()\""))
        return;
    // Written out plainly, the macro reads the same.
    QString plain = QLatin1Char('[') + macro->Command;
    if (!macro->Text.isEmpty())
        plain += QLatin1Char('(') + quoted + QLatin1Char(')');
    else if (macro->Number != 0)
        plain += QStringLiteral("(%1)").arg(macro->Number);
    const std::optional<TMacro> again = ParseMacro({plain + QLatin1Char(']')});
    FuzzCheck(again && again->Command == macro->Command && again->Text == macro->Text &&
              again->Number == macro->Number);
}

// The program's DDE service with the topic "System" and its items, and a conversation of this
// process's own bus connection with it that advises every item and acknowledges its notices.
struct TSystemTopic
{
    TSystemTopic()
    {
        Manager.Topic(QStringLiteral("System")).OnExecuteMacro = [this](const QStringList &lines) {
            CheckMacro(lines);
            ++Macros;
        };
        FuzzCheck(Manager.Registered());
        for (const TDdeServerItem *item : Items())
            FuzzCheck(Send(QStringLiteral("AdviseStart"), {item->Name(), DdeCfText, DdeLog::AdviseAckReq}));
    }

    std::array<TDdeServerItem *, 8> Items()
    {
        return {&Form.Version,      &Form.Measuring, &Form.MeasState, &Form.ObjectName,
                &Form.SerialNumber, &Form.Force,     &Form.Saved,     &Form.Error};
    }

    // Acknowledges the notices out until none waits, as a client that reads them does: an input leaves no
    // changes behind for the next, so the memory of one input is freed before the next.
    void AcknowledgeAll()
    {
        const TDdeSrvrConv &conv = *Manager.Conversations().front();
        // Each round acknowledges every item once, which frees at least the change out.
        for (int rounds = conv.Info().ConvState; conv.Info().ConvState > 0; --rounds) {
            FuzzCheck(rounds > 0);
            for (const TDdeServerItem *item : Items())
                FuzzCheck(Send(QStringLiteral("Ack"), {item->Name()}));
        }
    }

    // A call as a client sends it over the bus, answered once the event loop has handed it to the
    // service; false when the service answered with an error.
    bool Send(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Manager.BusName(), DdeTopicPath(QStringLiteral("System")), QLatin1String(DdeInterface), method);
        call.setArguments(arguments);
        // The answer comes on the bus's thread: its watcher's signal is what wakes this thread's loop.
        QDBusPendingCallWatcher answer(QDBusConnection::sessionBus().asyncCall(call));
        QEventLoop loop;
        QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!answer.isFinished())
            loop.exec();
        return !answer.isError();
    }

    TDdeMgr Manager{QStringLiteral("Morvellant")};
    TFormDDE Form{Manager};
    int Macros = 0;
};

TSystemTopic *Topic = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    FuzzApplication();
    if (!QDBusConnection::sessionBus().isConnected()) {
        fprintf(stderr, "No session bus: run the target under dbus-run-session.\n");
        std::exit(1);
    }
    static TSystemTopic topic;
    Topic = &topic;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte chooses the call (even: a macro; odd: a poke of item byte / 2 % 8); the rest is
    // the client's text.
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // A text on the bus cannot hold a null character.
    if (text.contains(QChar(0)))
        return 0;
    if (data[0] % 2 == 0) {
        const int before = Topic->Macros;
        FuzzCheck(Topic->Send(QStringLiteral("Execute"), {text}));
        // The topic hands the macro over at a later turn of the event loop.
        while (Topic->Macros == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        FuzzCheck(Topic->Macros == before + 1);
        return 0;
    }
    TDdeServerItem &item = *Topic->Items()[std::size_t(data[0] / 2 % 8)];
    FuzzCheck(Topic->Send(QStringLiteral("Poke"), {item.Name(), DdeCfText, text}));
    FuzzCheck(item.Lines() == DdeLines(text) && DdeLines(item.WholeText()) == item.Lines());
    Topic->AcknowledgeAll();
    return 0;
}
