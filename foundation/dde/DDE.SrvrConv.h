#pragma once

#include "foundation/logging/DDE.Logger.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class TDdeMgr;
class TDdeServerConv;
class TDdeServerItem;

// An advise link of a conversation: the item name the client asked for, the item served and the
// flags of the link (DdeLog::AdviseNoData, DdeLog::AdviseAckReq).
struct TDdeSrvrItem
{
    QString Item;
    TDdeServerItem *Srvr = nullptr;
    std::uint32_t Flags = 0;
};

// One client's conversation with a topic, from its first call to its Disconnect or its leaving the bus.
// A window's topic (ServerConv nullptr) has no items and takes no macros. The changes of advised items
// go out one at a time unless the topic is asynchronous: the next after the client acknowledged the one
// before, at the latest after 200 ms. Each notice carries the item's text as it was when it changed.
class TDdeSrvrConv : public QObject
{
    Q_OBJECT

public:
    TDdeSrvrConv(TDdeMgr &manager, std::uint32_t number, QString client, QString topic, QString path,
                 TDdeServerConv *serverConv);
    ~TDdeSrvrConv() override;

    const QString &Client() const { return FClient; }
    const QString &Topic() const { return FTopic; }
    // The path the client talks to, where its notices come from.
    const QString &Path() const { return FPath; }
    TDdeServerConv *ServerConv() const { return FServerConv; }
    std::uint32_t Number() const { return FNumber; }

    // The link of that item name (case counts); nullptr without one.
    TDdeSrvrItem *GetItem(const QString &item) const;
    // A new link on the served item, replacing one of the same name.
    void AdvStart(const QString &item, TDdeServerItem &served, std::uint32_t flags);
    void AdvStop(const QString &item);
    // The served item goes: its links and waiting changes with it.
    void ItemGone(const TDdeServerItem &item);

    // A change of a linked item, its text as it is now.
    void PostDataChange(TDdeSrvrItem &link, const QString &text);
    // The client acknowledged the notice of item.
    void Acknowledged(const QString &item);
    // Whether the pacing timer runs: only while changes wait.
    bool PostTimerActive() const { return FPostTimer.isActive(); }
    DdeLog::TConvInfo Info() const;

private:
    struct TPosting
    {
        TDdeSrvrItem *Link;
        QString Text;
    };
    void Announce(const TPosting &posting);
    void SchedulePosting();
    void ArmPostTimer();

    TDdeMgr &FManager;
    std::uint32_t FNumber;
    QString FClient;
    QString FTopic;
    QString FPath;
    TDdeServerConv *FServerConv;
    std::vector<std::unique_ptr<TDdeSrvrItem>> FItems;
    std::deque<TPosting> FPostItems;
    QTimer FPostTimer;
    bool FAsynchronous;
};
