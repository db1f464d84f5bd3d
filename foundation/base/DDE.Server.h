#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// The program's DDE service on the D-Bus session bus. A service name ("Morvellant", "Morvellant-2",
// "Morvellant-Lab") becomes the bus name "com.quarnetix." + the name (DdeBusName); each topic is the
// object "/" + topic name with the interface "com.quarnetix.Dde" and its method Execute(macro text),
// so any D-Bus client (gdbus, qdbus, another instance through DdeExecute) can send macros:
//   gdbus call --session --dest com.quarnetix.Morvellant --object-path /System
//        --method com.quarnetix.Dde.Execute '[Open("/tmp/a.qzdx")]'
// Main thread only; the server lives on the thread of the application object.

// The bus name of a DDE service: characters a bus name does not allow become "_".
QString DdeBusName(const QString &service);

class TDdeTopic : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quarnetix.Dde")

public:
    static constexpr const char *Interface = "com.quarnetix.Dde";

    explicit TDdeTopic(const QString &name);

    const QString &Name() const { return FName; }

    // The handler of the topic's macros; the lines of one Execute as the client sent them. Without a
    // handler a macro is dropped.
    std::function<void(const QStringList &lines)> OnExecuteMacro;

public slots:
    // Answers at once and runs the macro at the next turn of the event loop: a macro that opens a
    // question window must not hold the client until the question is answered.
    Q_SCRIPTABLE void Execute(const QString &macro);

private:
    QString FName;
};

class TDdeServer
{
public:
    // Claims the bus name of service; Registered() tells whether that worked (no session bus, or
    // another process holds the name).
    explicit TDdeServer(const QString &service);
    ~TDdeServer();
    TDdeServer(const TDdeServer &) = delete;
    TDdeServer &operator=(const TDdeServer &) = delete;

    bool Registered() const { return FRegistered; }
    const QString &BusName() const { return FBusName; }
    // The topic of that name, exported on first use.
    TDdeTopic &Topic(const QString &name);

private:
    QString FBusName;
    bool FRegistered = false;
    std::map<QString, std::unique_ptr<TDdeTopic>> FTopics;
};
