#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class TDdeMgr;
class TDdeServerItem;

// A topic of the program's DDE service (see DDE.Bus.h): its items and its handlers. Clients reach it
// by its name in any letter case while it exists. Main thread only; the manager must outlive it.
class TDdeServerConv
{
public:
    TDdeServerConv(TDdeMgr &manager, const QString &name);
    ~TDdeServerConv();
    TDdeServerConv(const TDdeServerConv &) = delete;
    TDdeServerConv &operator=(const TDdeServerConv &) = delete;

    const QString &Name() const { return FName; }
    TDdeMgr &Manager() const { return FManager; }
    // The item of that name, its case counting; nullptr when the topic has none.
    TDdeServerItem *FindItem(const QString &name) const;

    // False: every change of an advised item waits until the client acknowledged the one before, or
    // 200 ms passed. True: changes go out as they come.
    bool Asynchronous = false;

    // A client opened or ended its conversation with the topic.
    std::function<void()> OnOpen;
    std::function<void()> OnClose;
    // The handler of the topic's macros; the lines of one Execute as the client sent them. Without a
    // handler a macro is acknowledged and dropped.
    std::function<void(const QStringList &lines)> OnExecuteMacro;

private:
    friend class TDdeServerItem;
    void AddItem(TDdeServerItem &item);
    void RemoveItem(const TDdeServerItem &item);
    void PostItemChange(const TDdeServerItem &item);

    TDdeMgr &FManager;
    QString FName;
    std::map<QString, TDdeServerItem *> FItems;
};
