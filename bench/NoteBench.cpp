// The accompanying note from its action to the filled note on the screen (the window made, its processor
// created through the machine hive's registration, the data document built from the property list, the
// run shown in the window's browser), beside the same template and data run by the processor alone (one
// object of its class, made once, into a browser of the same size that stays open). Both reach the
// processor through its registration, as the program does. Wall time: the engine renders in processes of
// its own.
#include "app/limits/XmlRichtext.h"
#include "foundation/base/PropList.h"
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"
#include "foundation/xml/XmlDom.h"
#include "htmlwindows/Form_Begleitzettel.h"
#include "templateproc/browser/BrowserUtils.Engine.h"
#include "templateproc/browser/BrowserUtils.WebBrowser.h"
#include "templateproc/browser/BrowserUtils.h"

#include "AlternateTiming.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

constexpr int Points = 40;

// A note as the series windows fill it: the remark, the standard and a table of the series' points.
QString NoteTemplate()
{
    return QStringLiteral(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
        "<title>Begleitzettel</title></head><body><h1>Begleitzettel</h1>"
        "<p zel:content=\"/source/Data/Note\">x</p><p zel:content=\"/source/Data/Rule\">x</p>"
        "<table><tr zel:repeat=\"/source/Data/Points/*\"><td zel:content=\"@title\">x</td>"
        "<td zel:content=\".\">x</td></tr></table></body></html>");
}

void FillNote(TPropList &list)
{
    list.Add(QStringLiteral("Note"), QStringLiteral("Bemerkungen"), QStringLiteral("Eilig prüfen"));
    list.Add(QStringLiteral("Rule"), QStringLiteral("Richtlinie"), QStringLiteral("EN 12445"));
    auto points =
        std::make_unique<TPropItem>(QStringLiteral("Points"), QStringLiteral("Messpunkte"), QString());
    for (int point = 1; point <= Points; ++point)
        points->GetList().Add(QStringLiteral("P%1").arg(point), QStringLiteral("Punkt %1").arg(point),
                              QStringLiteral("Schließkante %1, 400 N").arg(point));
    list.Append(std::move(points));
}

// The last point's text, which the shown note holds only when the whole table was filled.
const QString LastPoint = QStringLiteral("Schließkante %1, 400 N").arg(Points);

void Expect(bool shown)
{
    if (!shown)
        throw std::runtime_error("the note was not shown filled");
}

void Check(IZelProc &zep, HRESULT result)
{
    if (result < 0)
        throw std::runtime_error(zep.ErrorDescription().toStdString());
}

void BM_NoteShown(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString templateFile = dir.filePath(QStringLiteral("Begleitzettel.htm"));
    QFile file(templateFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(NoteTemplate().toUtf8()) < 0)
        throw std::runtime_error("the template cannot be written");
    file.close();

    TPropList data;
    data.Add(QStringLiteral("Vers"), QStringLiteral("Version:"), QStringLiteral("1.0"));
    FillNote(data);
    const QByteArray source = BuildPropListXml(data, QString(), QStringLiteral("Data"), true)->Xml();

    TWebBrowser view;
    view.resize(800, 860);
    view.show();
    const std::unique_ptr<IInProcObject> object = CreateInProcObject(ZelProcProgId);
    auto *zep = static_cast<IZelProc *>(object->QueryInterface(IZelProc::IID));
    Check(*zep, zep->put_Browser(&view));
    BenchTiming::Alternate(
        state,
        [&] {
            std::unique_ptr<TFormBegleitzettel> form;
            const double seconds = BenchTiming::Seconds(BenchTiming::TClock::Wall, [&] {
                form = std::make_unique<TFormBegleitzettel>(nullptr);
                FillNote(form->PropList());
                form->SetTemplate(templateFile);
                form->show();
            });
            Expect(form->WebBrowser().HtmlText().contains(LastPoint));
            return seconds;
        },
        [&] {
            const double seconds = BenchTiming::Seconds(BenchTiming::TClock::Wall, [&] {
                Check(*zep, zep->Clear());
                Check(*zep, zep->LoadTemplate(templateFile));
                Check(*zep, zep->put_Option(CreateFiles, 2));
                Check(*zep, zep->AddSource(QString::fromUtf8(source), QString()));
                Check(*zep, zep->Execute());
            });
            Expect(view.HtmlText().contains(LastPoint));
            return seconds;
        });
    Check(*zep, zep->put_Browser(nullptr));
}
BENCHMARK(BM_NoteShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareHeadlessEngine();
    QApplication application(argc, argv);
    RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
