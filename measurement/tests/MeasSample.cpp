/*
 * Makes a repeatable measurement out of formulas and fixed values, and turns rules and files into
 * bytes that tests can compare. Fill appends the rows with their curves and box slots, sets the
 * properties and ends with Evaluate, so the results belong to the rows just made. The overload for
 * a file works on that file's own rule. WorkFolder stands apart: it sets up the environment that
 * must exist before a rule is made.
 */
#include "measurement/tests/MeasSample.h"

#include "foundation/base/Exceptions.h"
#include "measurement/Rule.Classes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace MeasSample {

namespace {

TRowData Data(const TSamples &pack, TPhysUnit unit, double scalar)
{
    TRowData data;
    data.Form = {0.004, unit, cdNone, Discrete, 1, scalar, 0.0};
    data.Pack = pack;
    return data;
}

TSamples TravelDigits(int r, int count)
{
    TSamples pack(static_cast<std::size_t>(count));
    // A ramp from -7000 in steps of 3 + r; the modulo wraps it before 13000, so the digits fit 16
    // bits however long the row is.
    for (int i = 0; i < count; ++i)
        pack[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * (3 + r)) % 20000 - 7000);
    return pack;
}

} // namespace

TSenItem Slot(int i)
{
    TSenItem s;
    s.Info.Present = true;
    s.Info.BlockNr = 12;
    s.Info.UploadTime = 45430.5 + i;
    s.Info.Version = {3, 1, 2, 5, 1, 300, {1234, 'B', 2, 567}};
    TErgebnis &e = s.Ergebnis;
    e.ID = {7, static_cast<std::uint8_t>(i + 1)};
    e.Vol = static_cast<std::uint16_t>(1000 + i);
    // Only the second slot is rated bad, so a sample of two or more rows holds both ratings.
    e.Bewertung = i == 1 ? fBad : fGood;
    e.Messtyp = {static_cast<std::uint8_t>(richtKfz1), 1};
    // The first row was measured in the first hour of the day.
    e.Zeitpunkt = {2024, 5, 17, static_cast<std::uint8_t>(i == 0 ? 0 : 14), 30, 15, 42};
    e.Sensor = {4321, 'A', 1, 99};
    e.CalDate = {2024, 1, 15};
    e.Rate = 3;
    e.Incr = 2;
    e.Offset = -5;
    e.Stiffness = 400;
    e.Auto = aTriple;
    e.CalTime = 12;
    s.Resultat.Values = {2400, 1800, 330, -20, 1700};
    return s;
}

TSamples ForceDigits(int r, int count)
{
    const double peak = 150.0 + 20.0 * r;
    const int start = count / 4;
    // At least one sample each, because rise and hold are divisors below and a count under 10
    // would make both zero.
    const int rise = std::max(count / 20, 1);
    const int hold = std::max(count / 10, 1);
    TSamples pack(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        double force = 0.5;
        // With r = 0 and count = 300 the force climbs to 150 N over samples 75 to 89, sinks
        // towards 75 N up to 119, drops to 5 N at 134 and is 0.5 N elsewhere.
        if (i >= start && i < start + rise)
            force = peak * (i - start + 1) / rise;
        else if (i >= start + rise && i < start + rise + hold)
            force = peak * (1.0 - 0.5 * (i - start - rise) / hold);
        else if (i >= start + rise + hold && i < start + 2 * rise + hold)
            force = 0.5 * peak * (1.0 - double(i - start - rise - hold) / rise);
        // In 1/16 N a peak of 150 N becomes 2400; the digits fit 16 bits up to r = 94 (2030 N,
        // 32480).
        pack[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(force * 16));
    }
    return pack;
}

void Evaluate(TRule &rule, TRows &rows)
{
    rule.Res = DefaultResults(rule.Richtlinie());
    // The rule numbers rows from 1. A row without force is skipped but keeps its number, so the
    // rows after it do not move up.
    for (int n = 1; n <= rows.Count(); ++n)
        if (TRowType::Exists(&rows[n - 1].F()))
            rule.CalcResult(rows[n - 1], n);
    rule.CalcAverage();
    rule.Validate();
}

void Fill(TRule &rule, TRows &rows, int rowCount, int samplesPerRow, TTravel travel)
{
    // Rows are appended and the slots start at 0, so row and slot match only if the list was empty
    // before.
    for (int r = 0; r < rowCount; ++r) {
        TRow &row = rows.Add();
        row.SetData_F(Data(ForceDigits(r, samplesPerRow), StandardForceUnit(rule.Richtlinie()), 1.0));
        if (travel == TTravel::Beside && r + 1 < rowCount)
            row.SetData_S(Data(TravelDigits(r, samplesPerRow), StandardLengthUnit(rule.Richtlinie()), 1.0));
        if (r < 5)
            rule.Sen[static_cast<std::size_t>(r)] = Slot(r);
    }
    rule.Prop.Bas.Pruefer = string64(QStringLiteral("Jörg Prüfer"));
    rule.Prop.Bas.Kunde = string64(QStringLiteral("Kunde & Co <GmbH>"));
    rule.Prop.Bas.Objekt = string64(QStringLiteral("Tür 7"));
    rule.Prop.Bas.System = string64(QStringLiteral("Schiebetür \"Süd\""));
    rule.Prop.Bas.Messpunkt = string64(QStringLiteral("Hauptschließkante"));
    rule.Prop.Bas.Zeitpunkt = 45430.75;
    rule.PropX.Description = QStringLiteral("Eingang Halle 2");
    rule.PropX.ScanCode = QStringLiteral("SC-0815");
    rule.PropX.SerialNumber = QStringLiteral("SN-42");
    rule.PropX.SensorName = QStringLiteral("Morvel 3");
    // The texts carry umlauts, quotes, markup characters and a line break, which a file format has
    // to bring back unchanged.
    rule.Bemerkung = QStringLiteral("Zeile 1\r\nZeile 2 & <mehr>");
    Evaluate(rule, rows);
}

void Fill(IMeasFile &file, TRows &rows, int rowCount, int samplesPerRow, TTravel travel)
{
    Fill(*file.GetRule(), rows, rowCount, samplesPerRow, travel);
    file.FileInfo().SyncInfo = {17, smDataBase};
}

QByteArray PropBytes(const TRule &rule)
{
    // Encode writes through a bare pointer, so the buffer needs its full size first; the zeros
    // keep bytes it may leave untouched equal between two rules.
    QByteArray bytes(TProp::Size, '\0');
    rule.Prop.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()), StandardRuleClass(rule.Richtlinie()));
    return bytes;
}

QByteArray LimitBytes(const TRule &rule)
{
    QByteArray bytes(TLimit::Size, '\0');
    rule.Limit.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()));
    return bytes;
}

QByteArray ResBytes(const TRule &rule)
{
    QByteArray bytes;
    for (const TResItem &item : rule.Res) {
        QByteArray one(TResItem::Size, '\0');
        item.Encode(reinterpret_cast<std::uint8_t *>(one.data()), StandardRuleClass(rule.Richtlinie()));
        bytes += one;
    }
    return bytes;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PutFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, so a test does not go on with a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

const QString &WorkFolder()
{
    static const QTemporaryDir folder;
    static const QString path = [] {
        // Set inside the initialiser of path, so this happens once, before a caller gets the
        // folder.
        qputenv("MORV_HKCU_DIR", QFile::encodeName(folder.path()));
        qputenv("MORV_HKLM_DIR", QFile::encodeName(folder.path()));
        return folder.path();
    }();
    return path;
}

QString WorkPath(const char *name)
{
    return QDir(WorkFolder()).filePath(QString::fromLatin1(name));
}

} // namespace MeasSample
