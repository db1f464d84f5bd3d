/*
 * Compares box configurations item by item. SameValue sets the rule for real numbers, the SameItem
 * overloads apply it to each field of a group, and Differences collects the names of the unequal
 * items. SameSettings is true when that list is empty, so an item added to Differences counts in
 * both.
 */
#include "boxwindows/Config.Params.h"

#include <cmath>

// The comparison is exact, without tolerance. The second half is needed because NaN == NaN is
// false, so an unset limit would otherwise always count as changed.
bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameItem(const TGrenzen &a, const TGrenzen &b)
{
    return SameValue(a.Schwellwert, b.Schwellwert) && SameValue(a.DynSchwelle, b.DynSchwelle) &&
           SameValue(a.Grenze1, b.Grenze1) && SameValue(a.Grenze2, b.Grenze2) &&
           SameValue(a.Grenze3, b.Grenze3);
}

bool SameItem(const TZeiten &a, const TZeiten &b)
{
    return SameValue(a.Dauer, b.Dauer) && SameValue(a.Vorlauf, b.Vorlauf) &&
           SameValue(a.Leerlauf, b.Leerlauf) && SameValue(a.Pulsdauer, b.Pulsdauer);
}

bool SameItem(const TShutdown &a, const TShutdown &b)
{
    return a.Enabled == b.Enabled && a.Time == b.Time;
}

bool SameSettings(const TParams &a, const TParams &b)
{
    return Differences(a, b).isEmpty();
}

// User values and box values are checked separately, so one changed limit can yield both "Grenzen"
// and "Limits". The SPI pair shares a name: scale 0 against 2 gives "SpiOut" even when the switch
// is equal.
QStringList Differences(const TParams &a, const TParams &b)
{
    QStringList names;
    const auto check = [&names](bool same, const char *name) {
        if (!same)
            names.append(QString::fromLatin1(name));
    };
    check(a.Richtlinie == b.Richtlinie, "Richtlinie");
    check(a.MeasKind == b.MeasKind, "MeasKind");
    check(a.RowMode == b.RowMode, "RowMode");
    check(a.BoxID == b.BoxID, "BoxID");
    check(a.SenID == b.SenID, "SenID");
    check(a.Calib == b.Calib, "Calib");
    check(a.CalTime == b.CalTime, "CalTime");
    check(SameValue(a.Stiffness, b.Stiffness), "Stiffness");
    check(a.MessKonf == b.MessKonf, "MessKonf");
    check(SameItem(a.Grenzen, b.Grenzen), "Grenzen");
    check(a.Limits == b.Limits, "Limits");
    check(SameItem(a.Zeiten, b.Zeiten), "Zeiten");
    check(a.Timings == b.Timings, "Timings");
    check(a.EpromVers == b.EpromVers, "EpromVers");
    check(a.EditFlags == b.EditFlags, "EditFlags");
    check(SameItem(a.Shutdown, b.Shutdown), "Shutdown");
    check(a.SaveMode == b.SaveMode, "SaveMode");
    check(a.DisplayMux == b.DisplayMux, "DisplayMux");
    check(a.Compress == b.Compress, "Compress");
    check(SameValue(a.RpmScal, b.RpmScal), "RpmScal");
    check(a.SpiOut == b.SpiOut && a.SpiScal == b.SpiScal, "SpiOut");
    check(a.BoxDebug == b.BoxDebug, "BoxDebug");
    check(a.BlueName == b.BlueName, "BlueName");
    return names;
}
