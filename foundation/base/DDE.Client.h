#pragma once

#include <QObject>
#include <QString>

#include <functional>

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
