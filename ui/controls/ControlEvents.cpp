/*
 * Makes clicks out of a widget's mouse presses and releases by way of an event filter, and sends a
 * composite control a copy of the focus event one of its parts received. The filter swallows
 * nothing, so the widget still handles its mouse events itself.
 */
#include "ui/controls/ControlEvents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

TClickWatcher::TClickWatcher(QWidget *widget) : QObject(widget)
{
    widget->installEventFilter(this);
}

bool TClickWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Pressing another button clears the flag: left down, right down, left up is no click.
        FPressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = FPressed && mouse->button() == Qt::LeftButton &&
                           static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
        FPressed = false;
        if (click)
            emit Clicked();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ForwardFocusIn(QWidget &control, const QFocusEvent &event)
{
    QFocusEvent forwarded(QEvent::FocusIn, event.reason());
    QCoreApplication::sendEvent(&control, &forwarded);
}
