#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <mutex>

// Object path -> interface -> property -> value, the answer of GetManagedObjects.
using TBlueZInterfaces = QMap<QString, QVariantMap>;
using TBlueZObjects = QMap<QDBusObjectPath, TBlueZInterfaces>;
Q_DECLARE_METATYPE(TBlueZInterfaces)
Q_DECLARE_METATYPE(TBlueZObjects)

// How the stand-in answers GetManagedObjects.
enum class BlueZAnswer
{
    Objects,     // the objects set, as the service does
    OtherLayout, // a list of texts instead
    Never        // no reply at all
};

// The object manager of the stand-in; answers on the thread it was moved to.
class BlueZObjectManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    void SetObjects(TBlueZObjects objects);
    void SetAnswer(BlueZAnswer answer);
    int Calls();

public slots:
    TBlueZObjects GetManagedObjects();

private:
    std::mutex m_lock;
    TBlueZObjects m_objects;
    BlueZAnswer m_answer = BlueZAnswer::Objects;
    int m_calls = 0;
};

// The system's Bluetooth service as the box transport sees it, on the session bus of the test run: a
// connection of its own that owns "org.bluez" and serves the object manager at "/" from a thread of
// its own, so that a caller on any thread may block on it. Test programs that run at the same time
// queue for the name; the constructor waits until this one owns it.
class BlueZStandIn
{
public:
    BlueZStandIn();
    ~BlueZStandIn();
    BlueZStandIn(const BlueZStandIn &) = delete;
    BlueZStandIn &operator=(const BlueZStandIn &) = delete;

    bool OwnsName();
    void SetObjects(TBlueZObjects objects) { m_manager->SetObjects(std::move(objects)); }
    void SetAnswer(BlueZAnswer answer) { m_manager->SetAnswer(answer); }
    int Calls() { return m_manager->Calls(); }

    // The interfaces of a device object as the service describes one.
    static TBlueZInterfaces Device(const QString &address, const QString &name, bool paired,
                                   const QStringList &uuids);

private:
    QDBusConnection m_bus;
    QThread m_thread;
    BlueZObjectManager *m_manager;
};
