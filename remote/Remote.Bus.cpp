/*
 * Takes automation calls from a session bus connection of its own and passes them to TRemote. Each
 * slot first checks the caller, then hands the work to the object's TRemote, which is made on
 * first use. Calls that act are answered later through a stored reply, while reads answer within
 * the call. The server keeps the clients' objects in a map by path, and an object leaves it on
 * Release or when its owner drops off the bus. The root object must exist and the connection must
 * stand before any client can be served.
 */
#include "remote/Remote.Bus.h"

#include "foundation/base/VariantKinds.h"
#include "foundation/dde/DDE.Bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QStringList>

namespace {
const QString RootPath = QStringLiteral("/Remote");

// Qt looks connections up by name and hands out an existing one for a known name. The counter
// gives each server in the process its own, such as morv-remote-4711-1 and then
// morv-remote-4711-2, so closing one leaves the other alone.
QString ConnectionName()
{
    static int count = 0;
    return QStringLiteral("morv-remote-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

// What a client reads: texts, Booleans and the numbers the bus has a type of their own for as they
// are, any other value (a char, a long, a float, a date) as its text.
QDBusVariant ToBus(const QVariant &value)
{
    // A number type without a bus signature cannot be sent, so the signature lookup decides: an
    // int 5 stays a number, a float 1.5 goes out as "1.5". An invalid value becomes an empty text.
    const bool carried = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QStringList ||
                         ((value.typeId() == QMetaType::Bool || IsNumber(value)) &&
                          QDBusMetaType::typeToSignature(value.metaType()));
    return QDBusVariant(carried ? value : QVariant(value.toString()));
}

// The error must not be null, as it is thrown again to find its type. ERemote derives from
// Exception and has to be caught first, or a name that was not found would be reported as
// RemoteFailedName.
std::pair<QString, QString> ErrorOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ERemote &e) {
        return {QString::fromLatin1(RemoteErrorName), e.message()};
    } catch (const Exception &e) {
        return {QString::fromLatin1(RemoteFailedName), e.message()};
    } catch (const std::exception &e) {
        return {QString::fromLatin1(RemoteFailedName), QString::fromUtf8(e.what())};
    }
}
} // namespace

QString RemoteBusName(const QString &service)
{
    return DdeBusName(service) + QStringLiteral(".Remote");
}

TRemoteObject::TRemoteObject(TRemoteServer &server, QString owner, TRemote::TDelay delay)
    : FServer(server), FOwner(std::move(owner)), FDelay(std::move(delay))
{}

TRemoteObject::~TRemoteObject() = default;

// After a Release on the shared object the next call makes a fresh TRemote here.
TRemote &TRemoteObject::Remote()
{
    if (!FRemote)
        FRemote = std::make_unique<TRemote>(FDelay);
    return *FRemote;
}

// Must run inside a bus call, as it reads the caller from message(). On false the error reply has
// already gone out, so a slot just returns and its empty value is not sent.
bool TRemoteObject::Admitted()
{
    if (!FServer.CallerAdmitted(message())) {
        sendErrorReply(QString::fromLatin1(TBusCallers::RefusedError()), TBusCallers::RefusedText());
        return false;
    }
    // An empty owner marks the shared object, open to each caller that passed the first check.
    // Otherwise the sender must be the owner: an object of ":1.42" refuses ":1.43".
    if (FOwner.isEmpty() || message().service() == FOwner)
        return true;
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("Das Fernsteuerungs-Objekt gehört einem anderen Programm"));
    return false;
}

// Call it before the slot returns, or Qt sends its own empty reply. The connection and the message
// are captured by value, because the context is valid only during the call and the answer may come
// long after it. The result value is dropped, so success is an empty reply.
TRemote::TReply TRemoteObject::Later()
{
    setDelayedReply(true);
    return [bus = connection(), call = message()](const QVariant &, std::exception_ptr error) {
        if (!error) {
            bus.send(call.createReply());
            return;
        }
        const auto [name, text] = ErrorOf(error);
        bus.send(call.createErrorReply(name, text));
    };
}

// Catches here so that no failure of the read or the conversion leaves the slot, and the client
// gets an error reply instead of a value.
QDBusVariant TRemoteObject::Read(const std::function<QVariant()> &read)
{
    try {
        return ToBus(read());
    } catch (...) {
        const auto [name, text] = ErrorOf(std::current_exception());
        sendErrorReply(name, text);
        return {};
    }
}

void TRemoteObject::ExecAction(const QString &formName, const QString &actionName)
{
    if (Admitted())
        Remote().ExecAction(formName, actionName, Later());
}

void TRemoteObject::SetControl(const QString &formName, const QString &ctrlName, const QDBusVariant &value)
{
    if (Admitted())
        Remote().SetControl(formName, ctrlName, value.variant(), Later());
}

QDBusVariant TRemoteObject::GetControl(const QString &formName, const QString &ctrlName)
{
    if (!Admitted())
        return {};
    return Read([&] { return Remote().GetControl(formName, ctrlName); });
}

void TRemoteObject::SetEntry(const QString &agentName, const QString &entityName, const QString &fieldName,
                             int index, const QDBusVariant &value)
{
    if (Admitted())
        Remote().SetEntry(agentName, entityName, fieldName, index, value.variant(), Later());
}

QDBusVariant TRemoteObject::GetEntry(const QString &agentName, const QString &entityName,
                                     const QString &fieldName, int index)
{
    if (!Admitted())
        return {};
    return Read([&] { return Remote().GetEntry(agentName, entityName, fieldName, index); });
}

void TRemoteObject::OpenFile(const QString &formName, const QString &actionName, const QString &dialogName,
                             const QString &fileName)
{
    if (Admitted())
        Remote().OpenFile(formName, actionName, dialogName, fileName, Later());
}

void TRemoteObject::SaveFile(const QString &formName, const QString &actionName, const QString &dialogName,
                             const QString &fileName)
{
    if (Admitted())
        Remote().SaveFile(formName, actionName, dialogName, fileName, Later());
}

void TRemoteObject::CloseForm(const QString &formName, const QString &actionName)
{
    if (Admitted())
        Remote().CloseForm(formName, actionName, Later());
}

void TRemoteObject::CloseDialog(const QString &className, const QString &resultName)
{
    if (Admitted())
        Remote().CloseDialog(className, resultName, Later());
}

void TRemoteObject::Release()
{
    if (!Admitted())
        return;
    // The shared object stays registered and loses only its TRemote. A client's own object is
    // dropped entirely; the path the call was sent to is its key in the server's map.
    if (FOwner.isEmpty())
        FRemote.reset();
    else
        FServer.ReleaseObject(message().path());
}

// Checks only the user, not an owner, since any admitted client may ask for an object. The
// sender's bus name becomes the owner that Admitted later compares with.
QDBusObjectPath TRemoteRoot::Create()
{
    if (!FServer.CallerAdmitted(message())) {
        sendErrorReply(QString::fromLatin1(TBusCallers::RefusedError()), TBusCallers::RefusedText());
        return {};
    }
    return QDBusObjectPath(FServer.CreateObject(message().service()));
}

TRemoteServer::TRemoteServer(const QString &service, TRemote::TDelay delay)
    : FConnectionName(ConnectionName()),
      FBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, FConnectionName)),
      FBusName(RemoteBusName(service)), FDelay(std::move(delay))
{
    // Without a bus the helpers and the root stay null and Registered() stays false, so
    // CallerAdmitted and CreateObject must not be called then.
    if (!FBus.isConnected())
        return;
    FCallers = std::make_unique<TBusCallers>(FBus);
    FRoot = std::make_unique<TRemoteRoot>(*this, QString(), FDelay);
    // The root goes on the bus before the name is claimed, so a client that sees the name also
    // finds "/Remote".
    FBus.registerObject(RootPath, FRoot.get(), QDBusConnection::ExportAllSlots);
    FClients =
        std::make_unique<QDBusServiceWatcher>(QString(), FBus, QDBusServiceWatcher::WatchForUnregistration);
    connect(FClients.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString &client) { ClientGone(client); });
    // Asked first: a connection that holds the name already would be granted it a second time.
    FRegistered = !FBus.interface()->isServiceRegistered(FBusName).value() && FBus.registerService(FBusName);
}

// Takes the paths off the bus first, so no call reaches an object being freed. FBus is then
// swapped for an unconnected handle, because Qt closes a connection only once the last handle to
// it is gone.
TRemoteServer::~TRemoteServer()
{
    if (FBus.isConnected()) {
        FBus.unregisterObject(RootPath, QDBusConnection::UnregisterTree);
        if (FRegistered)
            FBus.unregisterService(FBusName);
    }
    FObjects.clear();
    FRoot.reset();
    FClients.reset();
    FCallers.reset();
    FBus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(FConnectionName);
}

QString TRemoteServer::CreateObject(const QString &owner)
{
    // Its object goes when the client leaves the bus.
    FClients->addWatchedService(owner);
    // The number only counts up, so a path is not handed out again after its release: once
    // "/Remote/1" is gone, the next object is still "/Remote/2".
    const QString path = RootPath + QLatin1Char('/') + QString::number(FNextObject++);
    auto object = std::make_unique<TRemoteObject>(*this, owner, FDelay);
    FBus.registerObject(path, object.get(), QDBusConnection::ExportAllSlots);
    FObjects.emplace(path, std::move(object));
    return path;
}

// Unknown paths are ignored, so releasing twice does no harm. The path leaves the bus at once,
// while the object itself lives on until the event loop deletes it, as its own Release slot may
// still be running.
void TRemoteServer::ReleaseObject(const QString &path)
{
    const auto found = FObjects.find(path);
    if (found == FObjects.end())
        return;
    FBus.unregisterObject(path);
    // Freed once the call that released it has answered.
    found->second.release()->deleteLater();
    FObjects.erase(found);
}

void TRemoteServer::ClientGone(const QString &client)
{
    // Collects the paths first, because ReleaseObject erases from FObjects and would invalidate
    // the loop's iterator. One client may own several objects, or none if it released them before
    // leaving.
    QStringList gone;
    for (const auto &[path, object] : FObjects)
        if (object->Owner() == client)
            gone << path;
    for (const QString &path : gone)
        ReleaseObject(path);
    FClients->removeWatchedService(client);
}
