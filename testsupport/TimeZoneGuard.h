/*
 * Sets TZ for a scope and calls tzset after each change, so that the C library takes up the new
 * zone.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The time zone of the process, restored when the guard goes.
class TimeZoneGuard
{
public:
    explicit TimeZoneGuard(const char *zone) : FHad(qEnvironmentVariableIsSet("TZ")), FOld(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard &) = delete;
    TimeZoneGuard &operator=(const TimeZoneGuard &) = delete;

private:
    // Tells an unset TZ from an empty one, since qgetenv answers both with an empty array.
    bool FHad;
    QByteArray FOld;
};
