/*
 * Answers DDE calls that arrive as D-Bus messages and sends change notices to the clients that
 * asked for them. handleMessage checks the caller and catches exceptions, Dispatch settles the
 * root path, the argument check and Disconnect, and Transact does the rest on a conversation that
 * AcceptConversation finds or opens. FConvs owns the conversations, FConvCtrls lists the findable
 * topics without owning them, and FTopics owns those made by Topic. The other way, a topic hands a
 * changed item to PostItemChange, the conversation paces it and SendNotice puts it on the bus.
 */
#include "foundation/dde/DDE.Manager.h"

#include "foundation/dde/DDE.Bus.h"
#include "foundation/dde/DDE.Callers.h"
#include "foundation/dde/DDE.Error.h"
#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.ServerConv.h"
#include "foundation/dde/DDE.SrvrConv.h"
#include "foundation/logging/DDE.Logger.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

using DdeLog::TServerLogger;

namespace {
using TServicePairs = QList<std::pair<QString, QString>>;

QString Tr(const char *text)
{
    return QCoreApplication::translate("DDE.Manager", text);
}

// The arguments each method takes, as their D-Bus signature.
const std::map<QString, QString> &Signatures()
{
    // Dispatch checks calls against this table and introspect describes them from it, so the two
    // agree. Each letter stands for one argument: introspect splits the string by character, so a
    // container type such as "as" would come out as two. A method added here also needs its own
    // branch in Transact, which treats whatever no branch takes as a poke.
    static const std::map<QString, QString> signatures{{QStringLiteral("Connect"), QString()},
                                                       {QStringLiteral("Disconnect"), QString()},
                                                       {QStringLiteral("Execute"), QStringLiteral("s")},
                                                       {QStringLiteral("Request"), QStringLiteral("su")},
                                                       {QStringLiteral("Poke"), QStringLiteral("sus")},
                                                       {QStringLiteral("AdviseStart"), QStringLiteral("suu")},
                                                       {QStringLiteral("AdviseStop"), QStringLiteral("s")},
                                                       {QStringLiteral("Ack"), QStringLiteral("s")}};
    return signatures;
}

QString ConnectionName()
{
    // connectToBus hands back the existing connection when the name is already in use, so the
    // counter keeps two managers of one process apart: in process 4711 they get morv-dde-4711-1
    // and morv-dde-4711-2.
    static int count = 0;
    return QStringLiteral("morv-dde-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
}
} // namespace

TDdeMgr::TDdeMgr(const QString &appName)
    : FConnectionName(ConnectionName()),
      FBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, FConnectionName))
{
    // WildConnect answers with a list of pairs, and QtDBus can marshal the list only if it knows
    // the element type too.
    qDBusRegisterMetaType<std::pair<QString, QString>>();
    qDBusRegisterMetaType<TServicePairs>();
    if (FBus.isConnected()) {
        FBus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
        FClients = std::make_unique<QDBusServiceWatcher>(QString(), FBus,
                                                         QDBusServiceWatcher::WatchForUnregistration);
        connect(FClients.get(), &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString &client) { ClientGone(client); });
        FCallers = std::make_unique<TBusCallers>(FBus);
    }
    // Claimed last, when the object and FCallers are in place: a client that sees the name may
    // call at once, and handleMessage relies on FCallers.
    SetAppName(appName);
}

TDdeMgr::~TDdeMgr()
{
    // Ended one by one rather than cleared, so that OnClose runs and the log gets its entry.
    // EndConversation takes the conversation out of FConvs, which brings the loop to its end.
    while (!FConvs.empty())
        EndConversation(FConvs.back().get());
    // A topic's destructor calls RemoveServerConv, so the topics go while FConvs and FConvCtrls
    // still exist.
    FTopics.clear();
    if (FBus.isConnected()) {
        FBus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        if (FRegistered)
            FBus.unregisterService(BusName());
    }
    FClients.reset();
    FCallers.reset();
    // Qt closes a named connection only when its last QDBusConnection copy is gone, so the watcher
    // and then FBus itself let go of it before the disconnect.
    FBus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(FConnectionName);
}

QString TDdeMgr::BusName() const
{
    return DdeBusName(FAppName);
}

void TDdeMgr::SetAppName(const QString &value)
{
    // BusName() is built from FAppName, so the old name must be released before FAppName changes.
    if (FRegistered)
        FBus.unregisterService(BusName());
    FRegistered = false;
    // "/opt/app/Tool.bin.exe" gives "Tool"; without a dot indexOf returns -1 and left(-1) keeps
    // the whole name. A name that starts with a dot leaves nothing, and the service stays
    // unregistered. The connection is tested first below because interface() is null without one.
    const QString file = QFileInfo(value).fileName();
    FAppName = file.left(file.indexOf(QLatin1Char('.')));
    // Asked first: a connection that holds the name already would be granted it a second time.
    FRegistered = FBus.isConnected() && !FAppName.isEmpty() &&
                  !FBus.interface()->isServiceRegistered(BusName()).value() &&
                  FBus.registerService(BusName());
}

TDdeServerConv &TDdeMgr::Topic(const QString &name)
{
    // The case of the name counts here, unlike in FindServerConv, so "System" and "system" make
    // two topics. The new topic enters itself in FConvCtrls from its constructor, which is what
    // lets clients find it.
    auto found = FTopics.find(name);
    if (found == FTopics.end())
        found = FTopics.emplace(name, std::make_unique<TDdeServerConv>(*this, name)).first;
    return *found->second;
}

std::vector<const TDdeSrvrConv *> TDdeMgr::Conversations() const
{
    std::vector<const TDdeSrvrConv *> convs;
    for (const auto &conv : FConvs)
        convs.push_back(conv.get());
    return convs;
}

void TDdeMgr::AddServerConv(TDdeServerConv &topic)
{
    FConvCtrls.push_back(&topic);
}

void TDdeMgr::RemoveServerConv(const TDdeServerConv &topic)
{
    // Collected first, because EndConversation erases from FConvs and would invalidate a loop
    // running over it.
    std::vector<TDdeSrvrConv *> ending;
    for (const auto &conv : FConvs)
        if (conv->ServerConv() == &topic)
            ending.push_back(conv.get());
    for (TDdeSrvrConv *conv : ending)
        EndConversation(conv);
    std::erase(FConvCtrls, &topic);
}

void TDdeMgr::ItemGone(const TDdeServerItem &item)
{
    for (const auto &conv : FConvs)
        conv->ItemGone(item);
}

void TDdeMgr::PostItemChange(const TDdeServerConv &topic, const TDdeServerItem &item)
{
    // Every conversation that advised the item hears of it, each at its own pace.
    const QString text = item.WholeText();
    for (const auto &conv : FConvs)
        if (conv->ServerConv() == &topic)
            if (TDdeSrvrItem *link = conv->GetItem(item.Name()))
                conv->PostDataChange(*link, text);
}

void TDdeMgr::SendNotice(const TDdeSrvrConv &conv, const QString &item, const QString &text)
{
    // A targeted signal reaches this one client only, and it comes from the path the client itself
    // used, whatever its letter case.
    QDBusMessage notice = QDBusMessage::createTargetedSignal(
        conv.Client(), conv.Path(), QLatin1String(DdeInterface), QStringLiteral("Advise"));
    notice << item << text;
    FBus.send(notice);
    TServerLogger::LogMessageOut(notice);
}

TDdeServerConv *TDdeMgr::FindServerConv(const QString &topic) const
{
    const auto found = std::find_if(FConvCtrls.begin(), FConvCtrls.end(), [&](const TDdeServerConv *each) {
        return each->Name().compare(topic, Qt::CaseInsensitive) == 0;
    });
    return found == FConvCtrls.end() ? nullptr : *found;
}

QString TDdeMgr::FindFormCaption(const QString &topic) const
{
    // Calling an unset std::function would throw, so a program without FormCaptions simply has no
    // window topics. An empty topic is turned away so that it cannot match a window without a
    // caption.
    if (!FormCaptions || topic.isEmpty())
        return {};
    for (const QString &caption : FormCaptions())
        if (caption.compare(topic, Qt::CaseInsensitive) == 0)
            return caption;
    return {};
}

TDdeSrvrConv *TDdeMgr::FindConversation(const QString &client, const QString &topic) const
{
    for (const auto &conv : FConvs)
        if (conv->Client() == client && conv->Topic().compare(topic, Qt::CaseInsensitive) == 0)
            return conv.get();
    return nullptr;
}

TDdeSrvrConv *TDdeMgr::AcceptConversation(const QString &client, const QString &topic, const QString &path)
{
    // Any call but Disconnect may open the conversation, not just Connect. An open one is found
    // before the topic is looked up, so a conversation with a window goes on after its caption has
    // changed. A new one is in FConvs before OnOpen runs and stays there if that handler throws.
    if (TDdeSrvrConv *open = FindConversation(client, topic))
        return open;
    TDdeServerConv *serverConv = FindServerConv(topic);
    const QString name = serverConv ? serverConv->Name() : FindFormCaption(topic);
    if (name.isEmpty())
        return nullptr;
    FConvs.push_back(std::make_unique<TDdeSrvrConv>(*this, FNextConv++, client, name, path, serverConv));
    TDdeSrvrConv *conv = FConvs.back().get();
    FClients->addWatchedService(client);
    if (serverConv) {
        TServerLogger::LogConnect(DdeLog::ltOpen, FAppName, serverConv->Name());
        if (serverConv->OnOpen)
            serverConv->OnOpen();
    }
    return conv;
}

void TDdeMgr::EndConversation(TDdeSrvrConv *conv)
{
    if (TDdeServerConv *serverConv = conv->ServerConv()) {
        TServerLogger::LogConnect(DdeLog::ltClose, FAppName, serverConv->Name());
        if (serverConv->OnClose)
            serverConv->OnClose();
    }
    // Copied, since conv is destroyed by the next line. The client stays watched while it has
    // another conversation: with topics A and B open, ending A keeps the watch and ending B drops
    // it.
    const QString client = conv->Client();
    std::erase_if(FConvs, [&](const auto &each) { return each.get() == conv; });
    if (std::none_of(FConvs.begin(), FConvs.end(),
                     [&](const auto &each) { return each->Client() == client; }))
        FClients->removeWatchedService(client);
}

void TDdeMgr::ClientGone(const QString &client)
{
    std::vector<TDdeSrvrConv *> ending;
    for (const auto &conv : FConvs)
        if (conv->Client() == client)
            ending.push_back(conv.get());
    for (TDdeSrvrConv *conv : ending)
        EndConversation(conv);
}

QString TDdeMgr::introspect(const QString &path) const
{
    if (path == QLatin1String("/"))
        return QStringLiteral("<interface name=\"com.quarnetix.Dde\">"
                              "<method name=\"WildConnect\"><arg name=\"topic\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"pairs\" type=\"a(ss)\" direction=\"out\"/></method></interface>");
    QString methods;
    for (const auto &[name, signature] : Signatures()) {
        methods += QStringLiteral("<method name=\"%1\">").arg(name);
        for (const QChar type : signature)
            methods += QStringLiteral("<arg type=\"%1\" direction=\"in\"/>").arg(type);
        if (name == QLatin1String("Connect") || name == QLatin1String("Request"))
            methods += QStringLiteral("<arg type=\"s\" direction=\"out\"/>");
        methods += QStringLiteral("</method>");
    }
    return QStringLiteral(
               "<interface name=\"com.quarnetix.Dde\">%1"
               "<signal name=\"Advise\"><arg name=\"item\" type=\"s\"/><arg name=\"text\" type=\"s\"/>"
               "</signal></interface>")
        .arg(methods);
}

bool TDdeMgr::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    // Returning false hands the message back to QtDBus, which then answers the standard
    // introspection call with the help of introspect. D-Bus lets a caller leave out the interface,
    // so an empty one is accepted.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        (!message.interface().isEmpty() && message.interface() != QLatin1String(DdeInterface)))
        return false;
    // Another user's program gets nothing from any topic, not even whether it exists: the program may
    // run with rights that its caller does not have.
    if (!FCallers->Admitted(message)) {
        ReplyError(message, TBusCallers::RefusedError(), TBusCallers::RefusedText());
        return true;
    }
    // Nothing a handler throws may reach the bus library: it becomes the error reply, or, once the
    // client has its answer, a line of the traffic log.
    bool replied = false;
    // The flag is still false while AcceptConversation runs OnOpen, so an exception there becomes
    // the error reply. A poke handler runs after the answer, so its std::exception goes to the
    // log.
    try {
        Dispatch(message, replied);
    } catch (const std::exception &error) {
        if (replied)
            TServerLogger::LogException(error);
        else
            ReplyError(message, DdeFailedError,
                       DdeErrorText(DdeErrNotProcessed) + QStringLiteral(": ") + ExceptionMessage(error));
    } catch (...) {
        if (!replied)
            ReplyError(message, DdeFailedError, DdeErrorText(DdeErrNotProcessed));
    }
    return true;
}

void TDdeMgr::Dispatch(const QDBusMessage &message, bool &replied)
{
    if (message.path() == QLatin1String("/")) {
        replied = true;
        if (message.member() == QLatin1String("WildConnect") && message.signature() == QLatin1String("s"))
            WildConnect(message);
        else
            ReplyError(message, "org.freedesktop.DBus.Error.UnknownMethod", Tr("Unbekannte Methode"));
        return;
    }
    // The signature must match exactly, which lets Transact read the arguments by position:
    // Request with "su" passes, with "s" or "ss" it is refused before a conversation is opened.
    const auto signature = Signatures().find(message.member());
    if (signature == Signatures().end() || signature->second != message.signature()) {
        replied = true;
        ReplyError(message, "org.freedesktop.DBus.Error.InvalidArgs",
                   Tr("Unbekannte Methode oder falsche Argumente: %1(%2)")
                       .arg(message.member(), message.signature()));
        return;
    }
    const QString topic = DdeTopicOfPath(message.path());
    if (message.member() == QLatin1String("Disconnect")) {
        // Settled before AcceptConversation, which would otherwise open a conversation just to end
        // it. A client without one gets the same plain answer.
        replied = true;
        Reply(message);
        if (TDdeSrvrConv *conv = FindConversation(message.service(), topic))
            EndConversation(conv);
        return;
    }
    TDdeSrvrConv *conv = AcceptConversation(message.service(), topic, message.path());
    if (!conv) {
        replied = true;
        ReplyError(message, DdeUnknownTopicError, Tr("Das Thema \"%1\" gibt es nicht.").arg(topic));
        return;
    }
    // Read before Transact: a poke handler that opens a question window may run an event loop in
    // which the client disconnects, so conv can be gone afterwards. Calls to a window's topic are
    // not logged here.
    const bool logged = conv->ServerConv();
    if (logged)
        TServerLogger::LogMessage(message);
    Transact(*conv, message, replied);
    if (logged)
        TServerLogger::LogMessageOut(message);
}

void TDdeMgr::Transact(TDdeSrvrConv &conv, const QDBusMessage &message, bool &replied)
{
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    // The meaning depends on the method: for Execute the first argument is the macro text, and the
    // third is the link flags of AdviseStart but the text of Poke. Past the end value() gives an
    // invalid variant, so Connect sees an empty item and format 0.
    const QString item = arguments.value(0).toString();
    const uint format = arguments.value(1).toUInt();
    TDdeServerConv *topic = conv.ServerConv();
    TDdeServerItem *served = topic ? topic->FindItem(item) : nullptr;
    replied = true;
    if (member == QLatin1String("Connect"))
        return Reply(message, {conv.Topic()});
    if (member == QLatin1String("Ack")) {
        Reply(message);
        return conv.Acknowledged(item);
    }
    if (member == QLatin1String("AdviseStop")) {
        Reply(message);
        return conv.AdvStop(item);
    }
    if (member == QLatin1String("Execute")) {
        if (!topic)
            return ReplyError(message, DdeNotProcessedError, Tr("Ein Fenster als Thema nimmt keine Makros."));
        const QStringList lines = DdeLines(item);
        if (topic->OnExecuteMacro)
            TServerLogger::LogMacro(topic->Name(), lines);
        Reply(message);
        // Run at the next turn of the event loop: a macro that opens a question window must not hold
        // the client until the question is answered.
        QTimer::singleShot(0, this, [this, name = topic->Name(), lines] {
            // Looked up again by name, since the topic or its handler may have gone since the call
            // was answered. With the manager as context object, the timer does not fire once the
            // manager is destroyed.
            TDdeServerConv *target = FindServerConv(name);
            if (!target || !target->OnExecuteMacro)
                return;
            try {
                target->OnExecuteMacro(lines);
            } catch (const std::exception &error) {
                TServerLogger::LogException(error);
            }
        });
        return;
    }
    if (member == QLatin1String("Request")) {
        // A request for a linked item is logged as a transfer unless PokeEcho() holds. In a format
        // other than text it logs an empty text and goes on to the format error below.
        if (const TDdeSrvrItem *link = conv.GetItem(item)) {
            const QString text = format == DdeCfText ? link->Srvr->WholeText() : QString();
            if (!link->Srvr->PokeEcho())
                TServerLogger::LogTransfer(DdeLog::ltRequest, item, text);
            if (format == DdeCfText)
                return Reply(message, {text});
        }
    }
    // A window's topic has no items, so its Request, Poke and AdviseStart end here. The item is
    // checked before the format: an unknown item in format 2 gets the unknown-item error.
    if (!served)
        return ReplyError(message, DdeUnknownItemError,
                          Tr("Das Thema \"%1\" hat keinen Eintrag \"%2\".").arg(conv.Topic(), item));
    if (format != DdeCfText)
        return ReplyError(message, DdeNotProcessedError, Tr("Nur Text (Format 1) wird ausgetauscht."));
    if (member == QLatin1String("Request"))
        return Reply(message, {served->WholeText()});
    if (member == QLatin1String("AdviseStart")) {
        conv.AdvStart(item, *served, arguments.value(2).toUInt());
        return Reply(message);
    }
    // A poke: the client has its answer first, so that a handler that opens a question window does not
    // hold it; a request sent after the answer is served after the poke.
    Reply(message);
    served->PokeData(arguments.value(2).toString());
}

void TDdeMgr::WildConnect(const QDBusMessage &message)
{
    const QString topic = message.arguments().value(0).toString();
    // Holds one pair at most and stays empty for an unknown topic, which is no error here. No
    // conversation is opened.
    TServicePairs pairs;
    if (const TDdeServerConv *serverConv = FindServerConv(topic))
        pairs.append({FAppName, serverConv->Name()});
    else if (const QString caption = FindFormCaption(topic); !caption.isEmpty())
        pairs.append({FAppName, caption});
    Reply(message, {QVariant::fromValue(pairs)});
}

void TDdeMgr::Reply(const QDBusMessage &message, const QVariantList &arguments)
{
    // A caller can mark its message as wanting no reply; the call is still carried out, only the
    // answer is left out.
    if (message.isReplyRequired())
        FBus.send(message.createReply(arguments));
}

void TDdeMgr::ReplyError(const QDBusMessage &message, const char *name, const QString &text)
{
    if (message.isReplyRequired())
        FBus.send(message.createErrorReply(QLatin1String(name), text));
}
