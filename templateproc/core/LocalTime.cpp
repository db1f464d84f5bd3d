/*
 * Reads the date and time fields as UTC or local, ignoring the value's own time specification.
 */
#include "templateproc/core/LocalTime.h"

QDateTime UtcToLocal(const QDateTime &utc)
{
    return QDateTime(utc.date(), utc.time(), Qt::UTC).toLocalTime();
}

QDateTime LocalToUtc(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), Qt::LocalTime).toUTC();
}
