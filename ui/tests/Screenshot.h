#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

// Saves what a user would see when MORV_SCREENSHOTS names a folder: the windows' tests leave their
// pictures there for a look.
inline void Keep(QWidget &widget, const char *name)
{
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // A user sees the window after its pending layout has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget.grab().save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}
