#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

// The topic "Localize" of a localisation tool as the program's link sees it: it answers Request of
// "Update" with the record it sent last, records every poke, and sends records as the advise of
// "Update". It runs on a thread and a bus connection of its own, as another program would.
class TFakeToolTopic : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quarnetix.Dde")

public:
    QStringList Pokes(const QString &item) const;
    void SetUpdate(const QString &text);

public slots:
    Q_SCRIPTABLE QString Request(const QString &item);
    Q_SCRIPTABLE void Poke(const QString &item, const QString &text);

signals:
    Q_SCRIPTABLE void Advise(const QString &item, const QString &text);

private:
    mutable QMutex FMutex;
    QString FUpdate;
    QList<std::pair<QString, QString>> FPokes;
};

class FakeLocalTool
{
public:
    // Claims service; present is the record "Update" holds from the start.
    explicit FakeLocalTool(const QString &service, const QStringList &present = {});
    ~FakeLocalTool();
    FakeLocalTool(const FakeLocalTool &) = delete;
    FakeLocalTool &operator=(const FakeLocalTool &) = delete;

    bool Registered() const { return FRegistered; }
    // Sends a record to the program.
    void Send(const QStringList &lines);
    // The records poked to "Live", each split into its lines.
    QList<QStringList> Live() const;
    // How many acknowledgements came on "Request".
    int Done() const;
    // Gives up the service, as a tool that ends.
    void Quit();

private:
    QThread FThread;
    std::unique_ptr<TFakeToolTopic> FTopic;
    QString FService;
    QString FConnection;
    bool FRegistered = false;
};
