/*
 * Exchanges small messages, a code and a value, between running instances as signals on the D-Bus
 * session bus. BroadcastAppMessage() sends them, and the messenger object turns those of other
 * instances into the Qt signal AppMessage. Sending goes through the same messenger, so an instance
 * that could not subscribe does not send either.
 */
#include "foundation/base/InstanceMessage.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>

TInstanceMessenger::TInstanceMessenger(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from any sender, which is why Receive() has to
    // sort out its own.
    m_registered = bus.isConnected() && bus.connect(QString(), QLatin1String(Path), QLatin1String(Interface),
                                                    QLatin1String(Member), this, SLOT(Receive(QDBusMessage)));
}

TInstanceMessenger *TInstanceMessenger::Instance()
{
    // The application owns the messenger and deletes it; the QPointer then turns null instead of
    // dangling, and a call without an application gives nullptr.
    static QPointer<TInstanceMessenger> instance;
    if (!instance && QCoreApplication::instance())
        instance = new TInstanceMessenger(QCoreApplication::instance());
    return instance;
}

void TInstanceMessenger::Receive(const QDBusMessage &message)
{
    // The bus hands a signal back to its own sender too; an instance never reacts to its own message.
    if (message.service() == QDBusConnection::sessionBus().baseService())
        return;
    const QList<QVariant> arguments = message.arguments();
    // Other programs can emit this signal too, so anything but exactly two ints is dropped.
    if (arguments.size() != 2 || arguments[0].typeId() != QMetaType::Int ||
        arguments[1].typeId() != QMetaType::Int)
        return;
    emit AppMessage(arguments[0].toInt(), arguments[1].toInt());
}

bool BroadcastAppMessage(int code, std::int32_t value)
{
    if (code < 0)
        throw ERangeError();
    TInstanceMessenger *messenger = TInstanceMessenger::Instance();
    if (!messenger || !messenger->Registered())
        return false;
    // Code 0 sends nothing and only tells whether messaging is available.
    if (code == 0)
        return true;
    QDBusMessage message = QDBusMessage::createSignal(QLatin1String(TInstanceMessenger::Path),
                                                      QLatin1String(TInstanceMessenger::Interface),
                                                      QLatin1String(TInstanceMessenger::Member));
    message << code << value;
    // True means the message was queued for sending, not that another instance received it.
    return QDBusConnection::sessionBus().send(message);
}
