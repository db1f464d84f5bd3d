/*
 * Builds synthetic measurements and gives file tests the bytes to compare. FillMeasurement is the
 * main entry: it sets properties and limits, adds rows with their box slots through AddRow and
 * FillSlot, and then evaluates the rule. The byte helpers encode parts of a rule into buffers that
 * can be compared directly, while others read and write whole files. A guard class lowers the file
 * size limit of the process to make writes fail.
 */
#pragma once

#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <sys/resource.h>

#include <cmath>
#include <csignal>

// Measurements as an upload leaves them, and what the file tests compare.

// A closing pulse in force digits (1/16 N): rest, rise to the peak, hold, fall, rest.
inline TSamples PulseDigits(int length, int peak)
{
    TSamples samples;
    // With length 400 the pulse rises from sample 80 to 160, holds until 240 and is back at rest
    // from 320. A length of 0 gives no samples and no division.
    for (int i = 0; i < length; ++i) {
        const double x = double(i) / length;
        const double shape = x < 0.2   ? 0.0
                             : x < 0.4 ? (x - 0.2) / 0.2
                             : x < 0.6 ? 1.0
                             : x < 0.8 ? (0.8 - x) / 0.2
                                       : 0.0;
        // The sine adds a ripple of up to 8 digits, or 0.5 N, at rest too. The sum must fit 16
        // bits, so the peak has to stay a little below 32767.
        samples.push_back(static_cast<std::int16_t>(std::lround(peak * shape + 8 * std::sin(i * 0.7))));
    }
    return samples;
}

inline void AddRow(TRows &rows, int length, int peak, bool travel)
{
    TRow &row = rows.Add();
    TRowData force;
    force.Form = {0.004, puNewton, cdNone, Discrete, 1, 1.0, 0.0};
    force.Pack = PulseDigits(length, peak);
    row.SetData_F(force);
    if (travel) {
        TRowData way;
        way.Form = {0.004, puMeter, cdNone, Discrete, 1, 1.0, 0.0};
        // Travel climbs from -3000 by 7 per sample and would leave the 16-bit range after sample
        // 5109.
        for (int i = 0; i < length; ++i)
            way.Pack.push_back(static_cast<std::int16_t>(-3000 + 7 * i));
        row.SetData_S(way);
    }
}

// Box slot n (0-based) as an upload fills it.
inline void FillSlot(TRule &rule, int n)
{
    TSenItem &slot = rule.Sen[n];
    slot.Info.Present = true;
    slot.Info.BlockNr = 12;
    slot.Info.UploadTime = 44300.5 + n;
    slot.Info.Version.SoftBuild = 411;
    slot.Info.Version.BoxID = {1234, 'B', 2, 56};
    slot.Info.Instance = 2;
    slot.Ergebnis.ID = {7, static_cast<std::uint8_t>(n + 1)};
    slot.Ergebnis.Messtyp = {static_cast<std::uint8_t>(rule.Richtlinie()), 0};
    // For slot 0 this is 00:30 on 5 March 2021, the time FillMeasurement puts into the properties;
    // each further slot is a minute later.
    slot.Ergebnis.Zeitpunkt = {2021, 3, 5, 0, static_cast<std::uint8_t>(30 + n), 12, 50};
    slot.Ergebnis.Sensor = {1234, 'B', 2, 56};
    slot.Ergebnis.CalDate = {2020, 11, 2};
    slot.Ergebnis.CalTime = 12;
    slot.Ergebnis.Rate = 2;
    slot.Ergebnis.Stiffness = 800;
    slot.Ergebnis.Offset = -3;
    slot.Ergebnis.Auto = aTriple;
    // Values tell slot and position apart: slot 0 gets 100 to 104, slot 1 gets 200 to 204.
    for (std::size_t i = 0; i < 5; ++i)
        slot.Resultat.Values[i] = static_cast<std::int16_t>(100 * (n + 1) + i);
}

// Properties, remark and limits as a user sets them, count rows (the first with travel) in as many
// box slots, evaluated as the measurement document does.
inline void FillMeasurement(TRule &rule, TRows &rows, int count)
{
    rule.Prop.Bas.Pruefer = string64(QStringLiteral("Jörg Müller"));
    rule.Prop.Bas.Kunde = string64(QStringLiteral("Stadtwerke"));
    rule.Prop.Bas.Objekt = string64(QStringLiteral("Tor 3"));
    rule.Prop.Bas.Messpunkt = string64(QStringLiteral("Mitte"));
    rule.Prop.Bas.Zeitpunkt = 44260.0208333; // 5 March 2021, 00:30
    rule.Bemerkung = QStringLiteral("Schließkante – links");
    rule.Limit.Bas.Tmax = 4.5;
    rule.Limit.Bas.Fmax2 = 0;
    for (int n = 0; n < count; ++n) {
        // Row 0 has 400 samples and a peak of 1600 digits (100 N), row 1 has 450 and 1900. Row n
        // belongs to slot n only if rows was empty at the start.
        AddRow(rows, 400 + 50 * n, 1600 + 300 * n, n == 0);
        FillSlot(rule, n);
    }
    // Assigning the defaults discards earlier results, so it must come before the rows are
    // evaluated; the average follows once every row has been.
    rule.Res = DefaultResults(rule.Richtlinie());
    for (int n = 0; n < rows.Count(); ++n)
        rule.CalcResult(rows[n], n + 1);
    rule.CalcAverage();
    rule.Validate();
}

inline QByteArray PropBytes(const TRule &rule)
{
    // Encode writes through a bare pointer, so the buffer needs its full size beforehand. The zero
    // fill gives bytes that Encode might skip a fixed value.
    QByteArray bytes(TProp::Size, '\0');
    rule.Prop.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()), StandardRuleClass(rule.Richtlinie()));
    return bytes;
}

inline QByteArray LimitBytes(const TRule &rule)
{
    QByteArray bytes(TLimit::Size, '\0');
    rule.Limit.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()));
    return bytes;
}

inline QByteArray ResBytes(const TRule &rule)
{
    QByteArray bytes;
    // Items are joined in order, so item i starts at i * TResItem::Size.
    for (const TResItem &item : rule.Res) {
        QByteArray one(TResItem::Size, '\0');
        item.Encode(reinterpret_cast<std::uint8_t *>(one.data()), StandardRuleClass(rule.Richtlinie()));
        bytes += one;
    }
    return bytes;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void PutFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates, so nothing of a longer old content remains.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// While it lives, no file of this process may grow beyond the limit: writes beyond it fail as on a
// full disk (SIGXFSZ is ignored meanwhile).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // By default SIGXFSZ ends the process; ignored, it lets the write return an error. This is
        // done before the limit drops.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        // Only the soft limit changes. Lowering the hard one could not be undone without
        // privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    // A copy would restore the old limit and handler a second time, possibly while another guard
    // is active.
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};
