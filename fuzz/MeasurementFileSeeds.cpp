// Writes the seed corpora of the measurement file fuzz targets with the measurement document:
//   measurement_file_seeds <corpus folder>
// writes <folder>/measurement_file_fuzz (".qzd") and <folder>/measurement_xml_fuzz (".qzdx"), and the
// files that ask for far more memory than a measurement needs into those two and
// <folder>/measurement_rows_fuzz.
#include "foundation/base/Exceptions.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/tests/HostileFiles.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>

#include <cstdio>

namespace {

// Writes one filled document twice, so that both targets start from the same content; only the
// folder and the suffix differ. The two folders must exist already, which main sees to.
void Save(const QString &folder, const char *name, TRichtlinie standard, int rowCount, int samples,
          bool compressed)
{
    // Declared before the document, which is given its address, so the options are destroyed after
    // it.
    TMeasOptions options;
    options.SensFlags = compressed ? TSensFlags{sfCompress} : TSensFlags{};
    TMeasFile doc(standard);
    doc.SetOptions(&options);
    MeasSample::Fill(doc.MeasFile(), doc.Rows(), rowCount, samples);
    // Set after Fill, so the seed's own choice stands whatever Fill puts into the file info.
    doc.MeasFile().FileInfo().Compress = compressed;
    const QString base = QString::fromLatin1(name);
    doc.SaveFile(folder + QStringLiteral("/measurement_file_fuzz/") + base + QStringLiteral(".qzd"));
    doc.SaveFile(folder + QStringLiteral("/measurement_xml_fuzz/") + base + QStringLiteral(".qzdx"));
}

// Writes eight files: three tagged ones into two folders each, and two XML ones.
void SaveHostile(const QString &folder)
{
    using namespace HostileFiles;
    // The last value is 0 although 256 runs come with it; in the row below it matches the data, 18
    // runs and 18 * RunLength.
    TRowSpec noCount;
    noCount.Force = {cd2To8Bit, Runs(256), 0};
    TRowSpec longTravel;
    longTravel.Force = {cd2To8Bit, Runs(18), 18 * RunLength};
    longTravel.Travel = {cd1To8Bit, Runs(18), 18 * RunLength};
    longTravel.Interleave = 1;
    // The last entry repeats a moderate row: five rows of 18 runs make 90 for force and 90 for
    // travel, so the size lies in the document's sum and not in a single row.
    const struct
    {
        const char *name;
        std::vector<TRowSpec> rows;
    } tagged[] = {
        {"hostile_travel", {LongTravelRow()}},
        {"hostile_no_count", {noCount}},
        {"hostile_document", std::vector<TRowSpec>(5, longTravel)},
    };
    for (const auto &file : tagged)
        for (const char *target : {"measurement_file_fuzz/", "measurement_rows_fuzz/"})
            WriteTaggedFile(folder + QLatin1Char('/') + QLatin1String(target) + QLatin1String(file.name) +
                                QStringLiteral(".qzd"),
                            file.rows);
    // Passed for both arguments below, whereas the rows file gets five blocks of 256 runs in the
    // first argument only.
    const std::vector<QByteArray> five(5, Runs(18));
    MeasSample::PutFile(folder + QStringLiteral("/measurement_xml_fuzz/hostile_rows.qzdx"),
                        XmlFile(std::vector<QByteArray>(5, Runs(256))));
    MeasSample::PutFile(folder + QStringLiteral("/measurement_xml_fuzz/hostile_document.qzdx"),
                        XmlFile(five, five));
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when a folder or file cannot be written, and 0
// otherwise.
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    MeasSample::WorkFolder(); // the rules read their defaults from the registry hives there
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Missing parent folders are made too, and an existing folder counts as success, so the
    // program can run again on the same corpus.
    for (const char *target : {"measurement_file_fuzz", "measurement_xml_fuzz", "measurement_rows_fuzz"})
        if (!QDir(folder).mkpath(QLatin1String(target))) {
            std::fprintf(stderr, "Der Ordner %s/%s lässt sich nicht anlegen\n", argv[1], target);
            return 1;
        }
    // Each entry becomes a file of that name in both folders, 14 files in all; the first covers a
    // document without rows.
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
    // The first exception ends the run, and the files saved before it stay in the folders.
    try {
        for (const auto &seed : seeds)
            Save(folder, seed.name, seed.standard, seed.rows, seed.samples, seed.compressed);
        SaveHostile(folder);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
