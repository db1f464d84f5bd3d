// Writes the seed corpora of the series targets, made as the series tests make their files:
//   series_fuzz_seeds <corpus folder>   (writes <folder>/series_template_fuzz and <folder>/series_sync_fuzz)
// Templates in both forms with points, options, routing and remark (the corpus keeps beside them the
// template tests' XML template with what the program does not know); measurement
// files of the series tests' sample in both forms, new, of an express series and of a database pass.
#include "measurement/Rule.Classes.h"
#include "series/Series.Template.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/TempEnvironment.h"

#include <QCoreApplication>
#include <QDir>

namespace {

void SaveTemplate(const QString &path, TRichtlinie standard, TReportType report, bool noEdit)
{
    std::unique_ptr<ITemplate> made = TTemplate::Create(path);
    made->SetRule(TRule::CreateRule(standard));
    made->GetRule()->LoadDefault();
    made->GetRule()->Bemerkung = QStringLiteral("Türen <alle> prüfen & notieren");
    const struct
    {
        const char *key, *title;
        TPointType type;
        bool manual;
    } points[] = {{"A", "Schließkante", ptGap_200_500, false},
                  {"", "Fenster links", ptNone, true},
                  {"C", "Tür 3", ptGap_200_500, false}};
    for (const auto &point : points)
        made->Punkte().Add(TPunkt::Create(QString::fromUtf8(point.key), QString::fromUtf8(point.title),
                                          QString(), point.type, TemplateRulePoint(standard), point.manual,
                                          false, TLimit()));
    made->SetReportType(report);
    made->SetNoEditPunkte(noEdit);
    made->SetRouting(QStringLiteral("Begleit.htm"));
    made->SaveFile(path);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const TempEnvironment environment;
    QCoreApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    TPunkt::CreateOwnerList();

    const QString templates = root + QStringLiteral("/series_template_fuzz/");
    QDir().mkpath(templates);
    SaveTemplate(templates + QStringLiteral("tut_4lines.qzrx"), richtTutF, repAll, true);
    SaveTemplate(templates + QStringLiteral("kom_vehicle.qzrx"), richtKom, repUser, false);
    SaveTemplate(templates + QStringLiteral("tut_4lines.qzr"), richtTutF, repAll, true);
    SaveTemplate(templates + QStringLiteral("kom_vehicle.qzr"), richtKom, repUser, false);

    const QString sync = root + QStringLiteral("/series_sync_fuzz/");
    for (const char *extension : {"qzd", "qzdx"}) {
        SaveSample(sync + QStringLiteral("new.%1").arg(QLatin1String(extension)),
                   {.Standard = richtKom, .MeasKind = 1});
        SaveSample(sync + QStringLiteral("express.%1").arg(QLatin1String(extension)),
                   {.Standard = richtTutF, .Rows = 3, .SyncMode = smExpress});
        SaveSample(sync + QStringLiteral("pass.%1").arg(QLatin1String(extension)),
                   {.Block = 40, .MessNum = 7, .SyncMode = smDataBase, .DataSet = 55});
    }
    TPunkt::FreeOwnerList();
    return 0;
}
