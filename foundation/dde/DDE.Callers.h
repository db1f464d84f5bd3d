#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <set>

class QDBusMessage;
class QDBusServiceWatcher;

// Who may call the program's services on a session bus (its DDE topics and its automation server): only
// programs that run as the program's own user. A bus may admit other users (a shared session, a bus
// configured so); the user of a caller is asked of the bus once per unique connection name and kept
// until that connection leaves the bus. Main thread only; lives no longer than the bus connection.
class TBusCallers
{
public:
    explicit TBusCallers(const QDBusConnection &bus);
    ~TBusCallers();
    TBusCallers(const TBusCallers &) = delete;
    TBusCallers &operator=(const TBusCallers &) = delete;

    // Whether the sender of the call runs as this program's user.
    bool Admitted(const QDBusMessage &call);
    // The error name and text of the refusal that a caller of another user gets.
    static const char *RefusedError();
    static QString RefusedText();

private:
    QDBusConnection FBus;
    std::unique_ptr<QDBusServiceWatcher> FWatch;
    std::set<QString> FAdmitted;
};
