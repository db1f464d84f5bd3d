// Writes the seed corpus of the ".qzdx" fuzz target, made by the XML measurement file itself:
//   measurement_xml_fuzz_seeds <corpus folder>   (writes <folder>/measurement_xml_fuzz)
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>

#include <cstdio>

namespace {

void Save(const QString &folder, const QString &name, TRichtlinie standard, int rowCount, int samples,
          bool compressed)
{
    TRows rows;
    TXmlFile file(standard, &rows);
    MeasSample::Fill(file, rows, rowCount, samples);
    file.FileInfo().Compress = compressed;
    file.SaveFile(QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    MeasSample::WorkFolder(); // the rules read their defaults from the registry hives there
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/measurement_xml_fuzz");
    QDir().mkpath(folder);
    try {
        Save(folder, QStringLiteral("seed-01.qzdx"), richtKfz1, 3, 40, false);
        Save(folder, QStringLiteral("seed-02.qzdx"), richtKfz1, 2, 60, true);
        Save(folder, QStringLiteral("seed-03.qzdx"), richtTutX, 1, 30, false);
        Save(folder, QStringLiteral("seed-04.qzdx"), richtKom, 5, 20, false);
        Save(folder, QStringLiteral("seed-05.qzdx"), richtAuf3, 1, 25, true);
        Save(folder, QStringLiteral("seed-06.qzdx"), richtBaX, 2, 10, false);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
