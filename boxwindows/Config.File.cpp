/*
 * Turns a box's parameters into ini keys and back. Save writes forces in the unit of the
 * parameters' standard, and Load lays a file over a given base: a missing key keeps the base's
 * value, and a number that is present must pass a range check. The standard has to be read first,
 * because forces are converted with it and the limits and the stiffness are checked against it.
 * TReader holds the checks that the reads share. Load works on a copy, so an exception leaves the
 * caller's parameters as they were.
 */
#include "boxwindows/Config.File.h"

#include "foundation/base/Exceptions.h"
#include "foundation/registry/IniFilesX.h"
#include "measurement/Sensor.Rules.h"

#include <cmath>

namespace {
// Save and Load share these names. A section spelled differently in one of them would not raise an
// error; its values would silently stay at the base's.
const QString sStandard = QStringLiteral("Standard");
const QString sLimits = QStringLiteral("Limits");
const QString sBoxID = QStringLiteral("BoxID");
const QString sSensorID = QStringLiteral("SensorID");
const QString sExtended = QStringLiteral("Extended");
const QString sSensor = QStringLiteral("Sensor");
const QString sBlue = QStringLiteral("Blue");

// Writes up to 15 significant digits with a point and without trailing zeros, whatever the
// system's locale: 0.1 gives "0.1" and 12.0 gives "12".
QString Real(double value)
{
    return QString::number(value, 'g', 15);
}

// A NaN writes no key at all, and Load then takes the base's value for it. Use it only where an
// unset value need not be told apart from a missing one.
void WriteReal(TIniFileX &ini, const QString &section, const QString &key, double value)
{
    if (!std::isnan(value))
        ini.WriteString(section, key, Real(value));
}

// The prefix keeps the two identities apart: an empty one gives "IdNr", the prefix "S" gives
// "SIdNr". TReader::Id builds the same keys.
void WriteId(TIniFileX &ini, const QString &section, const QString &prefix, const TId &id)
{
    ini.WriteInteger(section, prefix + QStringLiteral("IdNr"), id.IdNr);
    const QString vers = VersToStr(id.Vers);
    // An empty index is written as "-", because a blank value would read as missing and bring in
    // the base's index instead of none.
    ini.WriteString(section, prefix + QStringLiteral("Vers"), vers.isEmpty() ? QStringLiteral("-") : vers);
    ini.WriteInteger(section, prefix + QStringLiteral("Rev"), id.Revis);
    ini.WriteInteger(section, prefix + QStringLiteral("SN"), id.SNr);
}

// Reads the file's values with their checks; every getter answers dflt for a missing or empty key.
class TReader
{
public:
    // Keeps only a reference, so the ini object must outlive the reader.
    explicit TReader(const TIniFileX &ini) : FIni(ini) {}

    // A key that holds only blanks counts as missing here. Where the difference matters, as for
    // the limits in Load, the caller also asks ValueExists.
    bool Has(const QString &section, const QString &key) const
    {
        return !FIni.ReadString(section, key, QString()).trimmed().isEmpty();
    }

    // The default is returned before any check, so a base value outside lo and hi, or a NaN,
    // passes through unchanged. Only text from the file is checked.
    double Real(const QString &section, const QString &key, double lo, double hi, double dflt) const
    {
        if (!Has(section, key))
            return dflt;
        const QString text = FIni.ReadString(section, key, QString()).trimmed();
        bool ok = false;
        // Accepts a decimal comma as well as a point: "12,5" and "12.5" both give 12.5. A grouped
        // "1.234,5" becomes "1.234.5" and raises the error.
        const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw EConvertError(
                QStringLiteral("Der Wert \"%1\" von [%2] %3 ist keine Zahl.").arg(text, section, key));
        if (value < lo || value > hi)
            throw ERangeError(QStringLiteral("Der Wert %1 von [%2] %3 liegt nicht zwischen %4 und %5.")
                                  .arg(text, section, key, ::Real(lo), ::Real(hi)));
        return value;
    }

    // Reads through Real and then asks for a whole number: "3,0" gives 3, "2,5" raises. The cast
    // at the end relies on callers passing bounds that fit an int.
    int Integer(const QString &section, const QString &key, int lo, int hi, int dflt) const
    {
        const double value = Real(section, key, lo, hi, dflt);
        if (value != std::floor(value))
            throw EConvertError(QStringLiteral("Der Wert %1 von [%2] %3 ist keine ganze Zahl.")
                                    .arg(::Real(value), section, key));
        return int(value);
    }

    bool Bool(const QString &section, const QString &key, bool dflt) const
    {
        return FIni.ReadBool(section, key, dflt);
    }

    // Three cases: a missing key gives the default, "-" gives 0 for no index, and one ASCII letter
    // or digit is converted. Longer text such as "AB", or a letter such as "Ä", raises.
    uint8_t Vers(const QString &section, const QString &key, uint8_t dflt) const
    {
        if (!Has(section, key))
            return dflt;
        const QString text = FIni.ReadString(section, key, QString()).trimmed();
        if (text == QStringLiteral("-"))
            return 0;
        if (text.size() != 1 || !text[0].isLetterOrNumber() || text[0].unicode() > 0x7F)
            throw EConvertError(
                QStringLiteral("Der Änderungsindex \"%1\" von [%2] %3 ist kein Buchstabe und keine Ziffer.")
                    .arg(text, section, key));
        return StrToVers(text);
    }

    // The bounds of each Integer call match the field's width, 65535 for 16 bits and 255 for 8
    // bits, so the narrowing casts lose nothing.
    TId Id(const QString &section, const QString &prefix, const TId &dflt) const
    {
        TId id;
        id.IdNr = uint16_t(Integer(section, prefix + QStringLiteral("IdNr"), 0, 65535, dflt.IdNr));
        id.Vers = Vers(section, prefix + QStringLiteral("Vers"), dflt.Vers);
        id.Revis = uint8_t(Integer(section, prefix + QStringLiteral("Rev"), 0, 255, dflt.Revis));
        id.SNr = uint16_t(Integer(section, prefix + QStringLiteral("SN"), 0, 65535, dflt.SNr));
        return id;
    }

private:
    const TIniFileX &FIni;
};

// The check also covers the default: if the file names no standard and the base's own is richtNil
// or a gap, this raises as well. The error comes before the caller converts a force with that
// standard.
TRichtlinie ReadStandard(const TReader &reader, TRichtlinie dflt)
{
    const int ordinal = reader.Integer(sStandard, QStringLiteral("Rule"), 0, 0x7F, dflt);
    if (ordinal >= int(richtNil) || StandardRuleClass(TRichtlinie(ordinal)) == rcGap)
        throw ERangeError(
            QStringLiteral("Die Richtlinie %1 der Konfigurationsdatei ist keine Richtlinie des Programms.")
                .arg(ordinal));
    return TRichtlinie(ordinal);
}

// TCalib holds forces as raw numbers, while the file holds them in the unit of its standard.
// Values taken from the base are therefore copied as they are, and only those read from the file
// go through ForceToRaw.
TCalib ReadCalib(const TReader &reader, const TParams &base, TRichtlinie standard)
{
    // One of the two first values is enough to say that the file brings its own points. The base's
    // list is then dropped completely, so points of two calibrations never mix.
    const bool named =
        reader.Has(sSensor, QStringLiteral("Raw1")) || reader.Has(sSensor, QStringLiteral("Force1"));
    TCalib calib;
    calib.Vorlast = base.Calib.Vorlast;
    calib.NoTara = reader.Bool(sSensor, QStringLiteral("NoTara"), base.Calib.NoTara);
    // Asked with Has instead of passing a default, because the base's preload is already raw and
    // must not be converted again.
    if (reader.Has(sSensor, QStringLiteral("Offset")))
        calib.Vorlast = ForceToRaw(standard, reader.Real(sSensor, QStringLiteral("Offset"), -2000, 2000, 0));
    if (!named) {
        calib.Raw = base.Calib.Raw;
        calib.Force = base.Calib.Force;
        calib.Count = base.Calib.Count;
        return calib;
    }
    // As in the window: the first point without both values ends the list.
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        const QString raw = QStringLiteral("Raw") + n;
        const QString force = QStringLiteral("Force") + n;
        if (!reader.Has(sSensor, raw) || !reader.Has(sSensor, force))
            break;
        calib.Raw[std::size_t(i)] = int16_t(reader.Integer(sSensor, raw, -32767, 32767, 0));
        calib.Force[std::size_t(i)] = ForceToRaw(standard, reader.Real(sSensor, force, -2000, 2000, 0));
        // Counts only complete pairs without a gap: with points 1 and 2 complete and Force3
        // missing, the count is 2, even if point 4 is there.
        calib.Count = i + 1;
    }
    return calib;
}
} // namespace

void TConfigFile::Save(const TParams &params, bool blue, TIniFileX &ini)
{
    // The mask keeps the number within 0 to 127, the range that ReadStandard accepts.
    ini.WriteInteger(sStandard, QStringLiteral("Rule"), int(params.Richtlinie) & 0x7F);
    ini.WriteInteger(sStandard, QStringLiteral("Kind"), params.MeasKind);
    ini.WriteInteger(sStandard, QStringLiteral("Mode"), int(params.RowMode) & 0x7F);
    ini.WriteBool(sStandard, QStringLiteral("Mux"), params.DisplayMux);

    const TGrenzen &g = params.Grenzen;
    WriteReal(ini, sLimits, QStringLiteral("Trigger"), g.Schwellwert);
    WriteReal(ini, sLimits, QStringLiteral("Threshold"), g.DynSchwelle);
    // A limit that is not set is written empty, so that it stays unset where the file is loaded.
    ini.WriteString(sLimits, QStringLiteral("Limit1"), std::isnan(g.Grenze1) ? QString() : Real(g.Grenze1));
    ini.WriteString(sLimits, QStringLiteral("Limit2"), std::isnan(g.Grenze2) ? QString() : Real(g.Grenze2));
    ini.WriteString(sLimits, QStringLiteral("Limit3"), std::isnan(g.Grenze3) ? QString() : Real(g.Grenze3));
    const TZeiten &z = params.Zeiten;
    WriteReal(ini, sLimits, QStringLiteral("Period"), z.Dauer);
    WriteReal(ini, sLimits, QStringLiteral("ForeRun"), z.Vorlauf);
    WriteReal(ini, sLimits, QStringLiteral("IdleRun"), z.Leerlauf);
    WriteReal(ini, sLimits, QStringLiteral("Pulse"), z.Pulsdauer);
    ini.WriteInteger(sLimits, QStringLiteral("CalTime"), params.CalTime);

    WriteId(ini, sBoxID, QString(), params.BoxID);
    WriteId(ini, sSensorID, QStringLiteral("S"), params.SenID);

    ini.WriteBool(sExtended, QStringLiteral("Shutdown"), params.Shutdown.Enabled);
    ini.WriteInteger(sExtended, QStringLiteral("Uses"), params.MeasCount);
    ini.WriteBool(sExtended, QStringLiteral("Compress"), params.Compress);
    ini.WriteInteger(sExtended, QStringLiteral("Timer"), params.Shutdown.Time);
    ini.WriteBool(sExtended, QStringLiteral("NoSaveM"), params.SaveMode.NoSaveAuto);
    ini.WriteBool(sExtended, QStringLiteral("NoSave"), params.SaveMode.NoSaveAll);
    // The file says what the user may change, the parameters say what is locked, so both flags are
    // inverted here and again in Load.
    ini.WriteBool(sExtended, QStringLiteral("CanKind"), !params.EditFlags.NoKind);
    ini.WriteBool(sExtended, QStringLiteral("CanMode"), !params.EditFlags.NoMode);
    // The file holds a small code instead of the EPROM version itself: 0 up to the three point
    // layout, 1 for the five point layout, -1 for others. Load translates it back.
    const int layout = params.EpromVers <= TParams::EpromThreePoints  ? 0
                       : params.EpromVers == TParams::EpromFivePoints ? 1
                                                                      : -1;
    ini.WriteInteger(sExtended, QStringLiteral("EpromVers"), layout);
    ini.WriteBool(sExtended, QStringLiteral("SpiOut"), params.SpiOut);
    ini.WriteInteger(sExtended, QStringLiteral("SpiScal"), params.SpiScal);

    const TCalib &calib = params.Calib;
    // Points beyond the count are not written. Keys of such points already in the ini object stay
    // there, so a caller that reuses a file has to erase its sections first.
    for (int i = 0; i < std::min(calib.Count, 5); ++i) {
        const QString n = QString::number(i + 1);
        ini.WriteInteger(sSensor, QStringLiteral("Raw") + n, calib.Raw[std::size_t(i)]);
        // Converted with the same standard that went into "Rule", so that Load can reverse it.
        ini.WriteString(sSensor, QStringLiteral("Force") + n,
                        Real(RawToForce(calib.Force[std::size_t(i)], params.Richtlinie)));
    }
    ini.WriteBool(sSensor, QStringLiteral("NoTara"), calib.NoTara);
    ini.WriteString(sSensor, QStringLiteral("Offset"), Real(RawToForce(calib.Vorlast, params.Richtlinie)));
    ini.WriteInteger(sSensor, QStringLiteral("Incr"), params.MessKonf.Incr);
    ini.WriteString(sSensor, QStringLiteral("Rpm"), Real(params.RpmScal));
    ini.WriteInteger(sSensor, QStringLiteral("Gain"), params.MessKonf.Gain);
    ini.WriteInteger(sSensor, QStringLiteral("Rate"), params.MessKonf.Rate);
    ini.WriteInteger(sSensor, QStringLiteral("Interleave"), params.MessKonf.Interl);
    WriteReal(ini, sSensor, QStringLiteral("Stiffness"), params.Stiffness);
    if (blue)
        ini.WriteString(sBlue, QStringLiteral("BluName"), params.BlueName);
}

TParams TConfigFile::Load(TIniFileX ini, const TParams &base, const TSensorParam &codes)
{
    // Renamed before the first read, so the reads below need to know only one section name.
    ini.RenameSection(QStringLiteral("Cal"), sSensor);
    const TReader reader(ini);
    // Starting from the base keeps the fields that have no read below, such as MeasCount, which
    // Save writes as "Uses".
    TParams p = base;
    p.Richtlinie = ReadStandard(reader, base.Richtlinie);
    p.MeasKind = reader.Integer(sStandard, QStringLiteral("Kind"), 0, 255, base.MeasKind);
    p.RowMode =
        TReihung(reader.Integer(sStandard, QStringLiteral("Mode"), rSingle, rQuintAuto, base.RowMode));
    p.DisplayMux = reader.Bool(sStandard, QStringLiteral("Mux"), base.DisplayMux);

    const auto force = [&](const QString &key, double dflt) {
        return reader.Real(sLimits, key, 0, 2000, dflt);
    };
    p.Grenzen.Schwellwert = force(QStringLiteral("Trigger"), base.Grenzen.Schwellwert);
    p.Grenzen.DynSchwelle = force(QStringLiteral("Threshold"), base.Grenzen.DynSchwelle);
    // Tells three cases apart: a key that is absent keeps the base's limit, a key that is present
    // but blank means not set, and a number is read and checked. Save writes the blank form for a
    // limit that is NaN.
    const auto limit = [&](const QString &key, double dflt) {
        return ini.ValueExists(sLimits, key) && !reader.Has(sLimits, key) ? TRuleLimits::NotSet()
                                                                          : force(key, dflt);
    };
    p.Grenzen.Grenze1 = limit(QStringLiteral("Limit1"), base.Grenzen.Grenze1);
    p.Grenzen.Grenze2 = limit(QStringLiteral("Limit2"), base.Grenzen.Grenze2);
    p.Grenzen.Grenze3 = limit(QStringLiteral("Limit3"), base.Grenzen.Grenze3);
    const auto time = [&](const QString &key, double dflt) { return reader.Real(sLimits, key, 0, 60, dflt); };
    p.Zeiten.Dauer = time(QStringLiteral("Period"), base.Zeiten.Dauer);
    p.Zeiten.Vorlauf = time(QStringLiteral("ForeRun"), base.Zeiten.Vorlauf);
    p.Zeiten.Leerlauf = time(QStringLiteral("IdleRun"), base.Zeiten.Leerlauf);
    p.Zeiten.Pulsdauer = time(QStringLiteral("Pulse"), base.Zeiten.Pulsdauer);
    p.CalTime = uint8_t(reader.Integer(sLimits, QStringLiteral("CalTime"), 0, 200, base.CalTime));
    // The limits must fit the box's digits in the file's standard.
    TLimits limits;
    p.Grenzen.ToLimits(p.Richtlinie, limits);

    p.BoxID = reader.Id(sBoxID, QString(), base.BoxID);
    p.SenID = reader.Id(sSensorID, QStringLiteral("S"), base.SenID);

    p.Shutdown.Enabled = reader.Bool(sExtended, QStringLiteral("Shutdown"), base.Shutdown.Enabled);
    // The time may be written with decimals and is rounded to whole seconds: 59.6 gives 60. The
    // range is checked before rounding.
    p.Shutdown.Time =
        int32_t(std::lround(reader.Real(sExtended, QStringLiteral("Timer"), 10, 600, base.Shutdown.Time)));
    p.Compress = reader.Bool(sExtended, QStringLiteral("Compress"), base.Compress);
    p.SaveMode.NoSaveAll = reader.Bool(sExtended, QStringLiteral("NoSave"), base.SaveMode.NoSaveAll);
    p.SaveMode.NoSaveAuto = reader.Bool(sExtended, QStringLiteral("NoSaveM"), base.SaveMode.NoSaveAuto);
    p.EditFlags.NoKind = !reader.Bool(sExtended, QStringLiteral("CanKind"), !base.EditFlags.NoKind);
    p.EditFlags.NoMode = !reader.Bool(sExtended, QStringLiteral("CanMode"), !base.EditFlags.NoMode);
    // Asked with Has because the file's codes differ from the EpromVers values, so the base's
    // version cannot serve as the default of the read. The code -1 becomes version 0.
    if (reader.Has(sExtended, QStringLiteral("EpromVers"))) {
        const int layout = reader.Integer(sExtended, QStringLiteral("EpromVers"), -1, 1, 0);
        p.EpromVers = layout == 0 ? TParams::EpromThreePoints : layout == 1 ? TParams::EpromFivePoints : 0;
    }
    p.SpiOut = reader.Bool(sExtended, QStringLiteral("SpiOut"), base.SpiOut);
    p.SpiScal = reader.Integer(sExtended, QStringLiteral("SpiScal"), 0, 3, base.SpiScal);

    // Uses the standard just read, not the base's, as the forces in the file belong to it.
    p.Calib = ReadCalib(reader, base, p.Richtlinie);
    // The upper bounds of Incr, Gain and Rate come from the box model, so a file from another
    // model raises if it names a code that this one does not have.
    p.MessKonf.Incr =
        uint8_t(reader.Integer(sSensor, QStringLiteral("Incr"), 0, codes.LastIncr(), base.MessKonf.Incr));
    p.MessKonf.Gain =
        uint8_t(reader.Integer(sSensor, QStringLiteral("Gain"), 0, codes.LastGain(), base.MessKonf.Gain));
    p.MessKonf.Rate =
        uint8_t(reader.Integer(sSensor, QStringLiteral("Rate"), 0, codes.LastRate(), base.MessKonf.Rate));
    p.MessKonf.Interl =
        uint8_t(reader.Integer(sSensor, QStringLiteral("Interleave"), 0, 15, base.MessKonf.Interl));
    p.RpmScal = reader.Real(sSensor, QStringLiteral("Rpm"), -1e6, 1e6, base.RpmScal);
    p.Stiffness = reader.Real(sSensor, QStringLiteral("Stiffness"), -1e6, 1e6, base.Stiffness);
    // The stiffness must fit the box's digits in the file's standard.
    StiffnessToRaw(p.Richtlinie, p.Stiffness);
    // Files without this section, as Save writes them for the older model, leave the name as it
    // is.
    if (ini.SectionExists(sBlue))
        p.BlueName = ini.ReadString(sBlue, QStringLiteral("BluName"), base.BlueName);
    return p;
}
