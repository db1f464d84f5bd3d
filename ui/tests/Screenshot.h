#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

// Saves what a user would see when MORV_SCREENSHOTS names a folder: the windows' tests leave their
// pictures there for a look.
inline void Keep(QWidget &widget, const char *name)
{
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) +
                           QStringLiteral(".png"));
}
