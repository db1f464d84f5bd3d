// Writes the seed corpora of the two measurement file fuzz targets with the measurement document:
//   measurement_file_seeds <corpus folder>
// writes <folder>/measurement_file_fuzz (".qzd") and <folder>/measurement_xml_fuzz (".qzdx").
#include "foundation/base/Exceptions.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>

#include <cstdio>

namespace {

void Save(const QString &folder, const char *name, TRichtlinie standard, int rowCount, int samples,
          bool compressed)
{
    TMeasOptions options;
    options.SensFlags = compressed ? TSensFlags{sfCompress} : TSensFlags{};
    TMeasFile doc(standard);
    doc.SetOptions(&options);
    MeasSample::Fill(doc.MeasFile(), doc.Rows(), rowCount, samples);
    doc.MeasFile().FileInfo().Compress = compressed;
    const QString base = QString::fromLatin1(name);
    doc.SaveFile(folder + QStringLiteral("/measurement_file_fuzz/") + base + QStringLiteral(".qzd"));
    doc.SaveFile(folder + QStringLiteral("/measurement_xml_fuzz/") + base + QStringLiteral(".qzdx"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    MeasSample::WorkFolder(); // the rules read their defaults from the registry hives there
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const struct
    {
        const char *name;
        TRichtlinie standard;
        int rows;
        int samples;
        bool compressed;
    } seeds[] = {
        {"no_rows", richtKein, 0, 0, false},
        {"vehicle", richtKfz1, 3, 40, false},
        {"vehicle_compressed", richtKfz1, 2, 60, true},
        {"door", richtTutX, 1, 30, false},
        {"bus_five_rows", richtKom, 5, 20, false},
        {"lift_compressed", richtAuf3, 1, 25, true},
        {"rail", richtDB, 2, 10, false},
    };
    try {
        for (const auto &seed : seeds)
            Save(folder, seed.name, seed.standard, seed.rows, seed.samples, seed.compressed);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
