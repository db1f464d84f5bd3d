#include "templateproc/core/base/LocalTime.h"

QDateTime UtcToLocal(const QDateTime &utc)
{
    return QDateTime(utc.date(), utc.time(), Qt::UTC).toLocalTime();
}

QDateTime LocalToUtc(const QDateTime &local)
{
    const QDateTime wall(local.date(), local.time(), Qt::LocalTime);
    if (wall.isValid())
        return wall.toUTC();
    // A clock time in the gap of a change: counted with the offset before the change. Changes lie far
    // more than a day apart, so the offset a day earlier is that one.
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return asUtc.addSecs(-asUtc.addDays(-1).toLocalTime().offsetFromUtc());
}
