#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDBusServiceWatcher;
class TBusCallers;
class TDdeServerConv;
class TDdeServerItem;
class TDdeSrvrConv;

// The program's DDE service on the D-Bus session bus (see DDE.Bus.h for the methods): it holds the
// service's bus name on a connection of its own, serves every topic path, opens a conversation per client
// and topic, and announces the changes of advised items. A topic is a TDdeServerConv, found by its name
// in any letter case, or failing that the caption of an open window (FormCaptions). Only callers of the
// program's own user are served (TBusCallers); any other gets the bus's access-denied error. Every
// transaction and every conversation event goes to the DDE traffic log. An exception of a handler becomes the
// error reply of the call. Main thread only; every topic, item and conversation lives shorter than the
// manager.
class TDdeMgr : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // Claims the bus name of appName (see SetAppName); Registered() tells whether that worked.
    explicit TDdeMgr(const QString &appName);
    ~TDdeMgr() override;
    TDdeMgr(const TDdeMgr &) = delete;
    TDdeMgr &operator=(const TDdeMgr &) = delete;

    const QString &AppName() const { return FAppName; }
    // The file-name part of value up to its first '.' becomes the service; its bus name is claimed in
    // place of the old one.
    void SetAppName(const QString &value);
    // False without a session bus, or when another connection holds the name.
    bool Registered() const { return FRegistered; }
    QString BusName() const;

    // The topic of that name, made on first use and kept by the manager.
    TDdeServerConv &Topic(const QString &name);

    // The captions of the open windows, in their order on the screen: each is a topic too.
    std::function<QStringList()> FormCaptions;

    // The open conversations, oldest first.
    std::vector<const TDdeSrvrConv *> Conversations() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    friend class TDdeServerConv;
    friend class TDdeSrvrConv;
    void AddServerConv(TDdeServerConv &topic);
    void RemoveServerConv(const TDdeServerConv &topic);
    void ItemGone(const TDdeServerItem &item);
    void PostItemChange(const TDdeServerConv &topic, const TDdeServerItem &item);
    void SendNotice(const TDdeSrvrConv &conv, const QString &item, const QString &text);

    // The topic component of a name, ignoring case; nullptr for none.
    TDdeServerConv *FindServerConv(const QString &topic) const;
    // The caption a topic names, ignoring case; empty for none.
    QString FindFormCaption(const QString &topic) const;
    TDdeSrvrConv *FindConversation(const QString &client, const QString &topic) const;
    // The caller's conversation with the topic, opened when there is none; nullptr when refused.
    TDdeSrvrConv *AcceptConversation(const QString &client, const QString &topic, const QString &path);
    void EndConversation(TDdeSrvrConv *conv);
    void ClientGone(const QString &client);

    void Dispatch(const QDBusMessage &message, bool &replied);
    void Transact(TDdeSrvrConv &conv, const QDBusMessage &message, bool &replied);
    void WildConnect(const QDBusMessage &message);
    void Reply(const QDBusMessage &message, const QVariantList &arguments = {});
    void ReplyError(const QDBusMessage &message, const char *name, const QString &text);

    QString FAppName;
    QString FConnectionName;
    QDBusConnection FBus;
    bool FRegistered = false;
    std::uint32_t FNextConv = 1;
    std::vector<TDdeServerConv *> FConvCtrls;
    std::vector<std::unique_ptr<TDdeSrvrConv>> FConvs;
    std::map<QString, std::unique_ptr<TDdeServerConv>> FTopics;
    std::unique_ptr<QDBusServiceWatcher> FClients;
    std::unique_ptr<TBusCallers> FCallers;
};
