#pragma once

#include <QDateTime>

// Conversions of time stamps between local time and UTC by the rules of the process's time zone (the TZ
// database), daylight saving included. A local time that a clock change skipped is taken as the
// moment the same distance after the change; one that occurred twice as the later of them (standard
// time).

// The UTC time as local time (a local-time QDateTime).
QDateTime UtcToLocal(const QDateTime &utc);
// The local time (whatever spec the value carries, its date and clock time are read as local) as UTC.
QDateTime LocalToUtc(const QDateTime &local);
