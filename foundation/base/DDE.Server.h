#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// The program's DDE service on the D-Bus session bus. A service name ("Morvellant", "Morvellant-2",
// "Morvellant-Lab") becomes the bus name "com.quarnetix." + the name (DdeBusName); each topic is the
// object "/" + topic name with the interface "com.quarnetix.Dde", so any D-Bus client (gdbus, qdbus,
// another instance through DDE.Client.h) can reach it:
//   Execute(macro text)        hands a macro to the topic's handler;
//   Request(item) -> text      the text of an item of the topic (see DDE.Item.h);
//   Poke(item, text)           stores the text in the item and runs the item's poke handler;
//   signal Advise(item, text)  announces each change of an item's text to whoever listens.
//   gdbus call --session --dest com.quarnetix.Morvellant --object-path /System
//        --method com.quarnetix.Dde.Execute '[Open("/tmp/a.qzdx")]'
// Item names count case, as topic names do. Main thread only; the server lives on the thread of the
// application object.

// The bus name of a DDE service: characters a bus name does not allow become "_".
QString DdeBusName(const QString &service);
// The object path of a topic.
QString DdeTopicPath(const QString &topic);
// The lines of a text that a client sent, split at any kind of line break.
QStringList DdeLines(const QString &text);

class TDdeServerItem;

class TDdeTopic : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quarnetix.Dde")

public:
    static constexpr const char *Interface = "com.quarnetix.Dde";

    // The D-Bus error of a request or poke of an item the topic does not have.
    static constexpr const char *UnknownItemError = "com.quarnetix.Dde.Error.UnknownItem";

    explicit TDdeTopic(const QString &name);
    ~TDdeTopic() override;

    const QString &Name() const { return FName; }
    // The item of that name; nullptr when the topic has none.
    TDdeServerItem *FindItem(const QString &name) const;

    // The handler of the topic's macros; the lines of one Execute as the client sent them. Without a
    // handler a macro is dropped.
    std::function<void(const QStringList &lines)> OnExecuteMacro;

public slots:
    // Answers at once and runs the macro at the next turn of the event loop: a macro that opens a
    // question window must not hold the client until the question is answered.
    Q_SCRIPTABLE void Execute(const QString &macro);
    Q_SCRIPTABLE QString Request(const QString &item);
    // Answers the client first, then pokes the item (TDdeServerItem::Poke): a handler that opens a
    // question window must not hold the client, yet a request sent after the answer is served after
    // the poke.
    Q_SCRIPTABLE void Poke(const QString &item, const QString &text);

signals:
    Q_SCRIPTABLE void Advise(const QString &item, const QString &text);

private:
    friend class TDdeServerItem;
    void AddItem(TDdeServerItem &item);
    void RemoveItem(const TDdeServerItem &item);
    // The item of that name, else the error answer to the calling client and nullptr.
    TDdeServerItem *ItemForCall(const QString &name);

    QString FName;
    std::map<QString, TDdeServerItem *> FItems;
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
