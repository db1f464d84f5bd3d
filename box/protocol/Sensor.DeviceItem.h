#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A system device of one kind with its properties, as the transport layer reports it and the device
// window lists it; plain data, so that the window sees no transport.

enum TDeviceType
{
    devUSB,
    devBLE,
    devCOM,
    devD2XX
};

struct TDeviceItem
{
    TDeviceType DevType = devUSB;
    QString Name;
    QString Description;
    // Pairs of a property name and its value, in a fixed order; empty values are left out.
    QList<QPair<QString, QString>> Details;
};
