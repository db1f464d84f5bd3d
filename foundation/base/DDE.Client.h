#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QDBusServiceWatcher;

// The client side of the DDE service of a running program (see DDE.Server.h). The calls wait at most
// timeoutMs for the service's answer and answer false when no such service runs, the topic has no
// such item or the call failed; error then holds the bus's reason. Main thread only.

// Sends macro to the topic.
bool DdeExecute(const QString &service, const QString &topic, const QString &macro, QString *error = nullptr,
                int timeoutMs = 5000);
// The whole text of an item of the topic, into text.
bool DdeRequest(const QString &service, const QString &topic, const QString &item, QString &text,
                QString *error = nullptr, int timeoutMs = 5000);
// Pokes text into an item of the topic.
bool DdePoke(const QString &service, const QString &topic, const QString &item, const QString &text,
             QString *error = nullptr, int timeoutMs = 5000);

// Watches the items of a topic: OnAdvise hears every change of an item's text that the service
// announces while this object lives, also when the service starts after it.
class TDdeAdvise : public QObject
{
    Q_OBJECT

public:
    TDdeAdvise(const QString &service, const QString &topic);
    ~TDdeAdvise() override;

    // False when there is no session bus.
    bool Connected() const { return FConnected; }

    std::function<void(const QString &item, const QString &text)> OnAdvise;

private slots:
    void Advised(const QString &item, const QString &text);

private:
    QString FBusName;
    QString FPath;
    bool FConnected = false;
};

// An item of a client conversation: the lines the server last gave for it (its text split at line
// breaks; none for an empty text).
class TDdeClientItem
{
public:
    explicit TDdeClientItem(QString name) : FName(std::move(name)) {}

    const QString &Name() const { return FName; }
    const QStringList &Lines() const { return FLines; }
    // Raised whenever new data arrived, also when it equals the old.
    std::function<void()> OnChange;

private:
    friend class TDdeClientConv;
    QString FName;
    QStringList FLines;
};

// A conversation with a topic of another program's DDE service: it follows the items it was asked for
// and pokes texts (lines joined by CR LF). The conversation is open while the service's bus name has
// an owner; it closes when the owner goes away and is not reopened by itself. Requests and pokes wait
// for the server's answer without running the event loop, so no handler runs in between.
class TDdeClientConv : public QObject
{
    Q_OBJECT

public:
    TDdeClientConv(QString service, QString topic, int timeoutMs = 5000);
    ~TDdeClientConv() override;

    // Runs once the conversation is open, before the items fetch their present texts.
    std::function<void()> OnOpen;

    // The item of that name, made on first use. Its changes are followed while the conversation is open;
    // OpenLink fetches its present text.
    TDdeClientItem &Item(const QString &name);

    // False when already open or when the service does not run. Else the advise links start, OnOpen
    // runs, and every item fetches its present text.
    bool OpenLink();
    void CloseLink();
    bool Connected() const { return FOpen; }

    // True when the server took the poke; false while closed.
    bool PokeData(const QString &item, const QString &text);
    bool PokeDataLines(const QString &item, const QStringList &lines);

private:
    void ServerGone();
    void TakeData(TDdeClientItem &item, const QString &text);
    void RefreshData(TDdeClientItem &item);

    QString FService;
    QString FTopic;
    int FTimeoutMs;
    bool FOpen = false;
    std::map<QString, std::unique_ptr<TDdeClientItem>> FItems;
    std::unique_ptr<TDdeAdvise> FAdvise;
    std::unique_ptr<QDBusServiceWatcher> FWatcher;
};
