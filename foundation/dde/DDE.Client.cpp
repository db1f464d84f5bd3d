/*
 * Sends DDE transactions over the session bus and keeps client conversations whose items follow a
 * server's texts. Synchronous calls wait in CallTopic's nested event loop, so notices, handlers
 * and even the closing of the conversation can run inside them. Incoming texts meet in TakeData,
 * which sets the lines and raises OnChange; texts written to items leave through the FPokes queue.
 * CloseLink and the service watcher both end in ServerGone.
 */
#include "foundation/dde/DDE.Client.h"

#include "foundation/base/Global.h"
#include "foundation/dde/DDE.Bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {
// How long the wait for an answer outlasts the bus's own limit of the call.
constexpr int LostReplyMargin = 250;
// How long a started server may take to appear on the bus.
constexpr int ServerStartLimit = 5000;

QDBusMessage CallTopic(const QString &service, const QString &topic, const char *method,
                       const QVariantList &arguments, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(bus.lastError());
    QDBusMessage call = QDBusMessage::createMethodCall(DdeBusName(service), DdeTopicPath(topic),
                                                       QLatin1String(DdeInterface), QLatin1String(method));
    call.setArguments(arguments);
    // The loop serves this thread's events meanwhile (a server of this process answers from them). The
    // bus ends an unanswered call after timeoutMs; the loop's own timer, a little later, ends the wait
    // even when a wake-up was lost between the reply and the loop.
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // An answer that is already there needs no loop. With a limit of 1000 ms the timer ends the
    // wait at 1250 ms.
    if (!pending.isFinished()) {
        limit.start(timeoutMs + LostReplyMargin);
        // User input is held back during the wait, so a click or key cannot start another action
        // in the middle of this call.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!pending.isFinished())
        return QDBusMessage::createError(QDBusError::Timeout,
                                         QStringLiteral("Keine Antwort von %1").arg(DdeBusName(service)));
    return pending.reply();
}

bool Succeeded(const QDBusMessage &reply, QString *error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // The error may come from the server or have been made by CallTopic; on success the caller's
    // string stays untouched.
    if (error)
        *error = reply.errorMessage();
    return false;
}

// Ends the conversation, without waiting.
void Hangup(const QString &service, const QString &topic)
{
    QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
        DdeBusName(service), DdeTopicPath(topic), QLatin1String(DdeInterface), QStringLiteral("Disconnect")));
}

// A poke that found nobody to answer it, as against one the server refused.
bool Unanswered(const QDBusError &error)
{
    // A server's own refusal, such as DdeUnknownItemError, carries a name Qt does not list, so it
    // falls to the default: somebody did answer.
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
        return true;
    default:
        return false;
    }
}
} // namespace

bool DdeExecute(const QString &service, const QString &topic, const QString &macro, QString *error,
                int timeoutMs)
{
    return Succeeded(CallTopic(service, topic, "Execute", {macro}, timeoutMs), error);
}

bool DdeWaitForService(const QString &service, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString busName = DdeBusName(service);
    // Set up before the check, so that a service registering between the check and the loop still
    // ends the wait.
    QDBusServiceWatcher appears(busName, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&appears, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!bus.interface()->isServiceRegistered(busName).value())
        loop.exec();
    // The service and the timer end the loop alike; asking again tells which it was.
    return bus.interface()->isServiceRegistered(busName).value();
}

bool DdeRequest(const QString &service, const QString &topic, const QString &item, QString &text,
                QString *error, int timeoutMs)
{
    const QDBusMessage reply = CallTopic(service, topic, "Request", {item, DdeCfText}, timeoutMs);
    if (!Succeeded(reply, error))
        return false;
    text = reply.arguments().value(0).toString();
    return true;
}

bool DdePoke(const QString &service, const QString &topic, const QString &item, const QString &text,
             QString *error, int timeoutMs)
{
    return Succeeded(CallTopic(service, topic, "Poke", {item, DdeCfText, text}, timeoutMs), error);
}

void TDdeClientItem::SetText(const QString &value)
{
    // The line changes at once, before the server has answered, and without OnChange. While the
    // conversation is closed the value stays local, since QueuePoke drops it.
    if (FLines != QStringList{value})
        FLines = QStringList{value};
    FConv.QueuePoke(FName, value);
}

void TDdeClientItem::SetLines(const QStringList &lines)
{
    // Compared as joined text: when FLines holds "a" and "b", a single new line "a\r\nb" joins to
    // the same text, so the present split stays.
    if (DdeText(lines) != DdeText(FLines))
        FLines = lines;
    FConv.QueuePoke(FName, DdeText(FLines));
}

TDdeClientConv::TDdeClientConv(QString service, QString topic)
    : FService(std::move(service)), FTopic(std::move(topic))
{}

TDdeClientConv::~TDdeClientConv()
{
    CloseLink();
}

void TDdeClientConv::SetFormatChars(bool value)
{
    if (value == FFormatChars)
        return;
    FFormatChars = value;
    // FOpen is checked for each item, since fetching one runs the event loop and its OnChange, and
    // either may close the conversation.
    for (const auto &[name, item] : FItems)
        if (FOpen)
            RefreshData(*item);
}

void TDdeClientConv::SetConnectMode(TDataMode value)
{
    // When the conversation is open already, or the service or topic is empty, only the mode is
    // recorded. The assignment follows the throw, so a failure leaves FConnectMode as it was.
    if (value == ddeAutomatic && FConnectMode != ddeAutomatic && !FService.isEmpty() && !FTopic.isEmpty() &&
        !FOpen && !OpenLink())
        throw EMorvellant(
            QCoreApplication::translate("DDE.Client", "DDE-Konversation konnte nicht verbunden werden."));
    FConnectMode = value;
}

TDdeClientItem &TDdeClientConv::Item(const QString &name)
{
    auto found = FItems.find(name);
    if (found == FItems.end()) {
        // Items are held by pointer and not removed while the conversation lives, so the returned
        // reference stays valid that long. An item added while open gets its advise link but not
        // its present text: the lines stay empty until a notice or refresh brings some.
        found = FItems.emplace(name, std::make_unique<TDdeClientItem>(*this, name)).first;
        if (FOpen)
            StartAdvise(*found->second);
    }
    return *found->second;
}

QDBusMessage TDdeClientConv::Call(const char *method, const QVariantList &arguments) const
{
    return CallTopic(FService, FTopic, method, arguments, DdeCallLimit);
}

bool TDdeClientConv::ConnectService()
{
    return Call("Connect", {}).type() == QDBusMessage::ReplyMessage;
}

bool TDdeClientConv::StartServer()
{
    // Without ServiceApplication, service "Morvellant" and topic "System" give the program
    // Morvellant with the argument System.
    QStringList command = QProcess::splitCommand(
        ServiceApplication.isEmpty() ? FService + QLatin1Char(' ') + FTopic : ServiceApplication);
    if (command.isEmpty() || !QProcess::startDetached(command.takeFirst(), command))
        return false;
    // A started process is not yet reachable; Connect can succeed only once its name is on the
    // bus.
    return DdeWaitForService(FService, ServerStartLimit);
}

bool TDdeClientConv::OpenLink()
{
    if (FOpen)
        return false;
    if (FService.isEmpty() && FTopic.isEmpty()) {
        for (const auto &[name, item] : FItems)
            item->FLines.clear();
        return false;
    }
    if (!ConnectService() && (!StartServer() || !ConnectService()))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString busName = DdeBusName(FService);
    if (!bus.connect(busName, DdeTopicPath(FTopic), QLatin1String(DdeInterface), QStringLiteral("Advise"),
                     this, SLOT(Advised(QString, QString))))
        return false;
    FWatcher =
        std::make_unique<QDBusServiceWatcher>(busName, bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(FWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { ServerGone(); });
    // Set before the advise links start: Advised ignores notices while FOpen is false, and one may
    // arrive while a later AdviseStart still waits.
    FOpen = true;
    for (const auto &[name, item] : FItems)
        StartAdvise(*item);
    if (OnOpen)
        OnOpen();
    // Runs after OnOpen, so items the handler added are fetched too, and nothing is fetched if it
    // closed the conversation.
    for (const auto &[name, item] : FItems)
        if (FOpen)
            RefreshData(*item);
    return FOpen;
}

void TDdeClientConv::CloseLink()
{
    if (!FOpen)
        return;
    Hangup(FService, FTopic);
    ServerGone();
}

void TDdeClientConv::ServerGone()
{
    if (!FOpen)
        return;
    // Cleared first, so that a CloseLink from within OnClose returns at once. Pokes still queued
    // are dropped, not kept for a later OpenLink.
    FOpen = false;
    FPokes.clear();
    QDBusConnection::sessionBus().disconnect(DdeBusName(FService), DdeTopicPath(FTopic),
                                             QLatin1String(DdeInterface), QStringLiteral("Advise"), this,
                                             SLOT(Advised(QString, QString)));
    // Dropped later: this may run inside the watcher's own signal.
    FWatcher.release()->deleteLater();
    if (OnClose)
        OnClose();
}

void TDdeClientConv::StartAdvise(TDdeClientItem &item)
{
    // A refused link empties the item without raising OnChange and does not close the
    // conversation.
    if (Call("AdviseStart", {item.Name(), DdeCfText, item.AdviseFlags}).type() != QDBusMessage::ReplyMessage)
        item.FLines.clear();
}

void TDdeClientConv::Advised(const QString &name, const QString &text)
{
    const auto found = FItems.find(name);
    if (!FOpen || found == FItems.end())
        return;
    TDdeClientItem &item = *found->second;
    // Copied before the data is taken, because OnChange may alter the item's flags; the
    // acknowledgement then follows the flags this notice was handled with.
    const std::uint32_t flags = item.AdviseFlags;
    if (flags & DdeLog::AdviseNoData)
        RefreshData(item);
    else
        TakeData(item, text);
    if (FOpen && (flags & DdeLog::AdviseAckReq)) {
        QDBusMessage ack = QDBusMessage::createMethodCall(DdeBusName(FService), DdeTopicPath(FTopic),
                                                          QLatin1String(DdeInterface), QStringLiteral("Ack"));
        ack << name;
        QDBusConnection::sessionBus().send(ack);
    }
}

bool TDdeClientConv::PokeData(const QString &item, const QString &text)
{
    return FOpen && Call("Poke", {item, DdeCfText, text}).type() == QDBusMessage::ReplyMessage;
}

bool TDdeClientConv::PokeDataLines(const QString &item, const QStringList &lines)
{
    return PokeData(item, DdeText(lines));
}

void TDdeClientConv::QueuePoke(const QString &item, const QString &text)
{
    if (!FOpen)
        return;
    FPokes.emplace_back(item, text);
    PumpPokes();
}

void TDdeClientConv::PumpPokes()
{
    // One poke is under way at a time, which keeps them in order; the handler of its answer calls
    // this method for the next.
    if (FPokeUnderWay || FPokes.empty() || !FOpen)
        return;
    const auto [item, text] = FPokes.front();
    FPokes.pop_front();
    QDBusMessage poke = QDBusMessage::createMethodCall(DdeBusName(FService), DdeTopicPath(FTopic),
                                                       QLatin1String(DdeInterface), QStringLiteral("Poke"));
    poke << item << DdeCfText << text;
    FPokeUnderWay = true;
    auto *answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(poke, DdeCallLimit), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer] {
        answer->deleteLater();
        FPokeUnderWay = false;
        // Only silence closes the conversation; a refused poke is dropped and the queue goes on.
        // CloseLink comes before OnNoAnswer, so that handler may call OpenLink again.
        if (answer->isError() && Unanswered(answer->error()) && FOpen) {
            CloseLink();
            if (OnNoAnswer)
                OnNoAnswer();
            return;
        }
        PumpPokes();
    });
}

void TDdeClientConv::RefreshData(TDdeClientItem &item)
{
    const QDBusMessage reply = Call("Request", {item.Name(), DdeCfText});
    // A failed request leaves the old lines in place and raises no OnChange.
    if (reply.type() == QDBusMessage::ReplyMessage)
        TakeData(item, reply.arguments().value(0).toString());
}

void TDdeClientConv::TakeData(TDdeClientItem &item, const QString &text)
{
    QString taken = text;
    // Without FFormatChars, "a\r\nb" becomes "a", two blanks and "b" in a single line; with it,
    // the text splits into the lines "a" and "b".
    if (!FFormatChars)
        for (QChar &c : taken)
            if (c.unicode() >= 1 && c.unicode() <= 31)
                c = QLatin1Char(' ');
    // DdeLines gives one empty line for an empty text, so that case is handled apart to leave no
    // lines.
    item.FLines = taken.isEmpty() ? QStringList() : DdeLines(taken);
    if (item.OnChange)
        item.OnChange();
}
