// Writes the seed corpus of the measurement file fuzz target with the measurement file writer:
//   measurement_file_seeds <corpus folder>   (writes <folder>/measurement_file_fuzz)
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace {

void AddRow(TRows &rows, int length, bool travel, bool compressed)
{
    TRow &row = rows.Add();
    TRowData force;
    force.Form = {0.004, puNewton, cdNone, Discrete, 1, 1.0, 0.0};
    for (int i = 0; i < length; ++i)
        force.Pack.push_back(static_cast<std::int16_t>(16 * (i % 9 - 3) + 40 * std::sin(i / 15.0)));
    row.SetData_F(force);
    if (travel) {
        TRowData way;
        way.Form = {0.004, puMeter, cdNone, Discrete, 1, 1.0, 0.0};
        for (int i = 0; i < length; ++i)
            way.Pack.push_back(static_cast<std::int16_t>(i * 3));
        row.SetData_S(way);
    }
    row.SetCompression(compressed);
}

void Seed(const QString &folder, const char *name, TRichtlinie standard, int rowCount, bool compressed)
{
    TRows rows;
    TTagFile file(standard, &rows);
    TRule &rule = *file.Rule();
    rule.Bemerkung = QStringLiteral("Saatdatei");
    rule.Prop.Bas.Objekt = string64(QStringLiteral("Tor"));
    for (int n = 0; n < rowCount; ++n) {
        AddRow(rows, 60 + 20 * n, n == 0, compressed);
        rule.Sen[n].Info.Present = true;
        rule.Sen[n].Ergebnis.ID = {3, static_cast<std::uint8_t>(n + 1)};
        rule.CalcResult(rows[n], n + 1);
    }
    rule.CalcAverage();
    rule.Validate();
    file.FileInfo().SyncInfo = {17, smDataBase};
    file.SaveFile(folder + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QTemporaryDir hives;
    setenv("MORV_HKCU_DIR", QFile::encodeName(hives.path()).constData(), 1);
    setenv("MORV_HKLM_DIR", QFile::encodeName(hives.path()).constData(), 1);
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/measurement_file_fuzz");
    QDir().mkpath(folder);
    Seed(folder, "empty_rule", richtKein, 0, false);
    Seed(folder, "one_row", richtKfz1, 1, false);
    Seed(folder, "door_three_rows", richtTutG, 3, false);
    Seed(folder, "lift_compressed", richtAufz, 2, true);
    Seed(folder, "rail_five_rows", richtDB, 5, false);
    return 0;
}
