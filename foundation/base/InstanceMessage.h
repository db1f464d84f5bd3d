#pragma once

#include <QDBusMessage>
#include <QObject>

#include <cstdint>

// The message between running instances of the program: a signal on the D-Bus session bus
// (path "/Morvellant", interface "com.quarnetix.Morvellant", member "AppMessage", arguments code and
// value as 32-bit integers) that every instance of the user's session receives except the sender.
// Codes in use: 2 a new instance started (value: its number), 3 a new upload number (value: the
// number), 4 bring to the front (value: 0 for every instance, else the InstanceNameHash of the one
// meant). What a code does is the receiver's business.
class TInstanceMessenger : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *Path = "/Morvellant";
    static constexpr const char *Interface = "com.quarnetix.Morvellant";
    static constexpr const char *Member = "AppMessage";

    // The process's messenger, created on first use as a child of the application object; nullptr
    // while there is no application object. One per process: the process's address for other instances.
    static TInstanceMessenger *Instance();

    // Connected to the signal of the other instances on the session bus.
    bool Registered() const { return m_registered; }

signals:
    // A message of another instance; emitted on the thread of the application object.
    void AppMessage(int code, int value);

private slots:
    void Receive(const QDBusMessage &message);

private:
    explicit TInstanceMessenger(QObject *parent);

    bool m_registered = false;
};

// Registers the message on first use and, when code is not 0, sends it with value to every other
// instance. Called on the main thread (the messenger belongs to the application object). Code 0 only
// registers. A negative code raises ERangeError and sends nothing. Answers false when there is no session bus
// (the program then runs without messages between instances).
bool BroadcastAppMessage(int code, std::int32_t value);
