#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"
#include "measurement/Rule.Types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The complete configuration of one box, as the configuration window shows and edits it: integers in
// the box's own units (forces 1/16 N, times in samples) where the box keeps integers, the user's units
// (the standard's force unit, seconds, N/mm or lbf/in) where it works with real numbers.
struct TParams
{
    // The layouts of the sensor data: three or five support points.
    static constexpr uint16_t EpromThreePoints = 12340;
    static constexpr uint16_t EpromFivePoints = 12341;

    TRichtlinie Richtlinie = richtKein;
    int MeasKind = 0; // index of the rule's point whose limit the box applies
    TReihung RowMode = rSingle;
    TId BoxID;
    TId SenID;
    TCalib Calib;
    uint8_t CalTime = 0; // months until the next calibration
    double Stiffness = 0.0;
    TMessKonfig MessKonf;
    TGrenzen Grenzen;
    TLimits Limits;
    TZeiten Zeiten;
    TTimes Timings;
    uint16_t EpromVers = EpromFivePoints;
    TEditFlags EditFlags;
    TShutdown Shutdown;
    TSaveMode SaveMode;
    int MeasCount = 0;
    bool DisplayMux = false;
    bool Compress = false;
    double RpmScal = 0.0;
    bool SpiOut = false;
    int SpiScal = 0; // 0 = 2000 N, 1 = 1000 N, 2 = 500 N, 3 = 250 N
    std::array<TBoxError, 4> BoxErrors{};
    int BoxDebug = 0;
    QString BoxClock;
    uint64_t BlueAddr = 0;
    QString BlueName;
};

// Whether two values of an item are the same, field by field: two NaN are the same value (a limit
// that is not set stays not set), and 0.0 equals -0.0. Items are the units the box is written in.
bool SameValue(double a, double b);
bool SameItem(const TGrenzen &a, const TGrenzen &b);
bool SameItem(const TZeiten &a, const TZeiten &b);
bool SameItem(const TShutdown &a, const TShutdown &b);

// Whether two configurations hold the same settings: every item the box is configured with (not the
// clock, the measurement count, the error memory and the Bluetooth address, which the box keeps by
// itself).
bool SameSettings(const TParams &a, const TParams &b);
// The names of the settings in which they differ, in the record's order.
QStringList Differences(const TParams &a, const TParams &b);
