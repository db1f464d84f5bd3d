#pragma once

#include "foundation/logging/DDE.Logger.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class QDBusServiceWatcher;
class QDBusMessage;
class TDdeClientConv;

// How a conversation opens: by itself when it is switched to ddeAutomatic, or only by OpenLink.
enum TDataMode
{
    ddeAutomatic,
    ddeManual
};

// The client of another program's DDE service (see DDE.Bus.h). Every synchronous call waits at most
// DdeCallLimit for the answer and keeps the event loop running meanwhile, so that this process can
// serve a call of its own while it waits. Main thread only.
inline constexpr int DdeCallLimit = 1000;

// One-off transactions in this process's conversation with the topic, which the server ends when this
// process leaves the bus: false when no such service runs, the topic has no such item or the call
// failed; error then holds the bus's reason.
bool DdeExecute(const QString &service, const QString &topic, const QString &macro, QString *error = nullptr,
                int timeoutMs = DdeCallLimit);
// Waits until the service is on the bus, at most timeoutMs, serving this thread's events meanwhile;
// whether it is.
bool DdeWaitForService(const QString &service, int timeoutMs);
// The whole text of an item of the topic, into text.
bool DdeRequest(const QString &service, const QString &topic, const QString &item, QString &text,
                QString *error = nullptr, int timeoutMs = DdeCallLimit);
bool DdePoke(const QString &service, const QString &topic, const QString &item, const QString &text,
             QString *error = nullptr, int timeoutMs = DdeCallLimit);

// An item of a client conversation: the lines the server last gave for it (its text split at line
// breaks; none for an empty text), followed through an advise link while the conversation is open.
// Writing Text or Lines pokes the item through the conversation's queue, also when nothing changed.
class TDdeClientItem
{
public:
    TDdeClientItem(TDdeClientConv &conv, QString name) : FConv(conv), FName(std::move(name)) {}

    const QString &Name() const { return FName; }
    const QStringList &Lines() const { return FLines; }
    // The first line; empty without lines.
    QString Text() const { return FLines.value(0); }
    // The value becomes the one line and is poked.
    void SetText(const QString &value);
    // The lines are poked as one text.
    void SetLines(const QStringList &lines);

    // The flags of the advise link: notices without text (the item then fetches it) and notices this
    // client acknowledges.
    std::uint32_t AdviseFlags = DdeLog::AdviseAckReq;
    // Raised whenever new data arrived, also when it equals the old.
    std::function<void()> OnChange;

private:
    friend class TDdeClientConv;
    TDdeClientConv &FConv;
    QString FName;
    QStringList FLines;
};

// A conversation with a topic of another program's DDE service. It is open from a successful OpenLink
// until CloseLink, the service leaving the bus, or a queued poke left unanswered; it is not reopened by
// itself. OpenLink starts a service that does not run with ServiceApplication (or the service and
// topic as the command line) and tries once more.
class TDdeClientConv : public QObject
{
    Q_OBJECT

public:
    TDdeClientConv(QString service, QString topic);
    ~TDdeClientConv() override;

    const QString &DdeService() const { return FService; }
    const QString &DdeTopic() const { return FTopic; }
    // The command line that starts the server.
    QString ServiceApplication;
    // True: received texts keep their control characters (and so their line breaks); false: each
    // becomes a blank. A change while open fetches every item anew.
    bool FormatChars() const { return FFormatChars; }
    void SetFormatChars(bool value);

    TDataMode ConnectMode() const { return FConnectMode; }
    // ddeManual at first. A switch to ddeAutomatic opens the conversation; when that fails, EMorvellant
    // "DDE-Konversation konnte nicht verbunden werden." and the mode stays.
    void SetConnectMode(TDataMode value);

    std::function<void()> OnOpen;
    std::function<void()> OnClose;
    // The server left a queued poke unanswered: the conversation is closed already.
    std::function<void()> OnNoAnswer;

    // The item of that name, made on first use; an open conversation starts its advise link at once.
    TDdeClientItem &Item(const QString &name);

    // False when already open or when the service cannot be reached. Else every item starts its advise
    // link, OnOpen runs, and every item fetches its present text.
    bool OpenLink();
    void CloseLink();
    bool Connected() const { return FOpen; }

    // Synchronous pokes: true when the server took the text; false while closed.
    bool PokeData(const QString &item, const QString &text);
    bool PokeDataLines(const QString &item, const QStringList &lines);
    // Sends the poke after those queued before, without waiting for the answer. A server that leaves a
    // poke unanswered for DdeCallLimit closes the conversation (OnClose, then OnNoAnswer); while closed
    // nothing is sent.
    void QueuePoke(const QString &item, const QString &text);

private slots:
    void Advised(const QString &item, const QString &text);

private:
    QDBusMessage Call(const char *method, const QVariantList &arguments) const;
    bool ConnectService();
    bool StartServer();
    void StartAdvise(TDdeClientItem &item);
    void ServerGone();
    void RefreshData(TDdeClientItem &item);
    void TakeData(TDdeClientItem &item, const QString &text);
    void PumpPokes();

    QString FService;
    QString FTopic;
    bool FFormatChars = false;
    TDataMode FConnectMode = ddeManual;
    bool FOpen = false;
    bool FPokeUnderWay = false;
    std::map<QString, std::unique_ptr<TDdeClientItem>> FItems;
    std::deque<std::pair<QString, QString>> FPokes;
    std::unique_ptr<QDBusServiceWatcher> FWatcher;
};
