#pragma once

#include <QProcess>
#include <QStringList>

// The localisation tool as another program on the session bus: a Python stand-in (data/local_tool.py)
// that serves the topic "Localize", answers a request of "Update" with the record it sent last,
// records every poke and sends records as notices of "Update".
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
    // The records poked to "Live", each split into its lines, once the program's pokes came to rest.
    QList<QStringList> Live();
    // How many acknowledgements came on "Request", likewise.
    int Done();
    // Gives up the service, as a tool that ends.
    void Quit();
    // From now on leaves every poke unanswered, as a tool that hangs.
    void Hang();

private:
    // The texts poked into item, once no more arrive.
    QStringList Pokes(const QString &item);

    QProcess FProcess;
    QString FBusName;
    bool FRegistered = false;
};
