#pragma once

#include "foundation/dde/DDE.Callers.h"
#include "remote/Remote.Server.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>

#include <map>
#include <memory>

class QDBusServiceWatcher;

// The automation server on the session bus. Its bus name is the program's DDE bus name with ".Remote"
// ("com.quarnetix.Morvellant.Remote", "com.quarnetix.Morvellant_2.Remote"); on "/Remote" the method
// Create() answers the object path of a remote object of the caller's own ("/Remote/1"), which serves
// the nine calls of TRemote with the interface RemoteInterface until the caller calls Release() on it
// or leaves the bus. "/Remote" serves the nine calls itself too, for callers that make one call each
// (gdbus): through one object they share, made at the first such call, which keeps dialog answering
// remote from then on until a Release() on "/Remote" ends it. Values travel as variants; a failure is
// the error reply RemoteErrorName (a name
// not found, a time-out) or RemoteFailedName (the work's own failure) with its German or remote text.
// Only callers of this program's user are served, and a remote object only by its creator.
//   gdbus call --session --dest com.quarnetix.Morvellant.Remote --object-path /Remote
//        --method com.quarnetix.Remote.Create
inline constexpr const char *RemoteInterface = "com.quarnetix.Remote";
inline constexpr const char *RemoteErrorName = "com.quarnetix.Remote.Error";
inline constexpr const char *RemoteFailedName = "com.quarnetix.Remote.Failed";

// The bus name of the automation server of a DDE service name ("Morvellant", "Morvellant-2").
QString RemoteBusName(const QString &service);

class TRemoteServer;

// One client's remote object on the bus; with an empty owner the object the one-shot callers share.
class TRemoteObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quarnetix.Remote")
public:
    TRemoteObject(TRemoteServer &server, QString owner, TRemote::TDelay delay);
    ~TRemoteObject() override;

    const QString &Owner() const { return FOwner; }

public slots:
    void ExecAction(const QString &formName, const QString &actionName);
    void SetControl(const QString &formName, const QString &ctrlName, const QDBusVariant &value);
    QDBusVariant GetControl(const QString &formName, const QString &ctrlName);
    void SetEntry(const QString &agentName, const QString &entityName, const QString &fieldName, int index,
                  const QDBusVariant &value);
    QDBusVariant GetEntry(const QString &agentName, const QString &entityName, const QString &fieldName,
                          int index);
    void OpenFile(const QString &formName, const QString &actionName, const QString &dialogName,
                  const QString &fileName);
    void SaveFile(const QString &formName, const QString &actionName, const QString &dialogName,
                  const QString &fileName);
    void CloseForm(const QString &formName, const QString &actionName);
    void CloseDialog(const QString &className, const QString &resultName);
    void Release();

private:
    // Whether the caller may use this object; answers the refusal when not.
    bool Admitted();
    // Marks the call as answered later and gives the answer's sender.
    TRemote::TReply Later();
    QDBusVariant Read(const std::function<QVariant()> &read);
    // Made at the first call, so that the shared object holds dialog answering only once it is used.
    TRemote &Remote();

protected:
    TRemoteServer &FServer;

private:
    QString FOwner;
    TRemote::TDelay FDelay;
    std::unique_ptr<TRemote> FRemote;
};

// "/Remote": the shared object, and the making of each client's own.
class TRemoteRoot : public TRemoteObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quarnetix.Remote")
public:
    using TRemoteObject::TRemoteObject;

public slots:
    QDBusObjectPath Create();
};

// The server: its bus connection and name, the root object and the clients' objects.
class TRemoteServer : public QObject
{
public:
    // delay: the option RemoteDelay, asked at each call.
    TRemoteServer(const QString &service, TRemote::TDelay delay);
    ~TRemoteServer() override;

    const QString &BusName() const { return FBusName; }
    bool Registered() const { return FRegistered; }
    QDBusConnection &Bus() { return FBus; }
    std::size_t ClientCount() const { return FObjects.size(); }

    // Whether the caller of the message runs as this program's user (asked of the bus once per client).
    bool CallerAdmitted(const QDBusMessage &call) { return FCallers->Admitted(call); }
    // Ends the remote object at path (after the call under way has answered).
    void ReleaseObject(const QString &path);
    // A new object for the caller; its path.
    QString CreateObject(const QString &owner);

private:
    void ClientGone(const QString &client);

    QString FConnectionName;
    QDBusConnection FBus;
    QString FBusName;
    bool FRegistered = false;
    TRemote::TDelay FDelay;
    std::unique_ptr<QDBusServiceWatcher> FClients;
    std::unique_ptr<TBusCallers> FCallers;
    std::unique_ptr<TRemoteRoot> FRoot;
    std::map<QString, std::unique_ptr<TRemoteObject>> FObjects;
    int FNextObject = 1;
};
