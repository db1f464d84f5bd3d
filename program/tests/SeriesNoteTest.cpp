// The accompanying note of an express series in the program made as main makes it: the series window
// opened by the main window's command, the note opened by the series window's command through the
// processor's registration in the machine hive, and the note's own commands driven by clicks.
#include "app/limits/Frame_Prop.h"
#include "foundation/base/Global.h"
#include "foundation/com/InProc.Registry.h"
#include "htmlwindows/Form_HTML.h"
#include "htmlwindows/tests/HtmlTemplateFile.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/ProgramWindows.h"
#include "program/tests/SeriesTemplateFile.h"
#include "series/Series.Expr.Sync.h"
#include "serieswindows/Series.Expr.Form.h"
#include "templateproc/browser/BrowserUtils.WebBrowser.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Enough points that the note runs over several pages.
constexpr int PointCount = 24;

QString Title(int point)
{
    return QStringLiteral("Tor %1").arg(point);
}

// Output of a program of the machine (pdfinfo, pdftotext).
QString Tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << S(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString FileText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The titles of the points in text, in order: each alone on a line of plain text, or alone in an element
// of HTML.
QStringList PointsIn(const QString &text, bool html = false)
{
    const QRegularExpression title(html ? QStringLiteral(">(Tor \\d+)<") : QStringLiteral("^(Tor \\d+)$"),
                                   QRegularExpression::MultilineOption);
    QStringList found;
    for (auto match = title.globalMatch(text); match.hasNext();)
        found << match.next().captured(1);
    return found;
}

// Answers the file dialog that opens next with name, as a user types it.
void AnswerFileDialog(const QString &name)
{
    WhenModal(
        QStringLiteral("file dialog"), [](QWidget &form) { return qobject_cast<QFileDialog *>(&form); },
        [name](QWidget &form) {
            auto &dialog = static_cast<QFileDialog &>(form);
            if (QWidget *focus = dialog.focusWidget())
                focus->clearFocus();
            dialog.selectFile(name);
            static_cast<QDialog &>(dialog).accept();
        });
}

// Clicks the tool button of the note's action.
void Click(TFormHTML &note, const char *action)
{
    auto *tools = note.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    ASSERT_TRUE(tools);
    QWidget *button = tools->widgetForAction(&note.Action(QString::fromLatin1(action)));
    ASSERT_TRUE(button) << action;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The program with the template processor registered in the machine hive, as its client's "--register"
// registers it on an installed machine.
class SeriesNote : public ProgramWindows
{
protected:
    SeriesNote() : ProgramWindows([] { RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY)); }) {}

    // The series window of the main window's command, once its start has run.
    TFormSeriesExpr *OpenSeries()
    {
        program->Form().Action(QStringLiteral("Series"))->trigger();
        TFormSeriesExpr *form = nullptr;
        const bool started = WaitFor(
            [&] {
                form = qobject_cast<TFormSeriesExpr *>(
                    TFormManager::Instance()->FormLook(QStringLiteral("Series.Data")).Form());
                return form && form->FrameProp() && form->FrameProp()->isVisible();
            },
            60000);
        QTest::qWait(0);
        return started ? form : nullptr;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SeriesNote, TheExpressSeriesShowsItsFilledNoteWhichSavesHtmlPdfAndItsData)
{
    ASSERT_TRUE(HeadlessEngineReady());
    QStringList points;
    for (int point = 1; point <= PointCount; ++point)
        points << Title(point);
    // Each point on a line of its own, tall enough that the points fill three pages.
    const QString noteTemplate =
        WriteTemplate(dir, QStringLiteral("Zettel.htm"), QStringLiteral("Begleitzettel"),
                      QStringLiteral("<h1>Begleitzettel</h1><p zel:content=\"/source/Data/Note\">n</p>"
                                     "<p zel:content=\"concat('Objekt: ', /source/Data/Object)\">o</p>"
                                     "<div zel:repeat=\"/source/Data/Items\" style=\"height:110px\">"
                                     "<zel:inline>Point</zel:inline></div>"));
    const QString series = WriteSeriesTemplate(dir.filePath(QStringLiteral("Halle.qzrx")),
                                               QStringLiteral("Eilig prüfen"), points, noteTemplate);

    TFormSeriesExpr *form = OpenSeries();
    ASSERT_TRUE(form);
    AnswerFileDialog(series);
    form->Action(QStringLiteral("ActionOpenVorlage"))->trigger();
    ASSERT_EQ(form->windowTitle(), QStringLiteral("Messreihe  [Halle]"));
    QAction *route = form->Action(QStringLiteral("ActionRouteShow"));
    ASSERT_TRUE(route->isEnabled());

    const QString html = dir.filePath(QStringLiteral("Begleitzettel.htm"));
    const QString pdf = dir.filePath(QStringLiteral("Begleitzettel.pdf"));
    QString caption;
    QString subject;
    QString shown;
    InModal("Routing", [&](QWidget &window) {
        auto &note = static_cast<TFormHTML &>(window);
        caption = note.windowTitle();
        subject = note.Subject();
        WaitFor([&] { return PointsIn(note.WebBrowser().HtmlText(), true).size() == PointCount; }, 30000);
        shown = note.WebBrowser().HtmlText();
        EXPECT_TRUE(FramesDrawn(note.WebBrowser().Browser()));
        Keep(note, "SeriesNote");
        QTest::mouseClick(&note.CheckBoxXml(), Qt::LeftButton);
        AnswerFileDialog(html);
        Click(note, "ActionSaveHtm");
        AnswerFileDialog(pdf);
        Click(note, "ActionSavePdf");
        note.reject();
    });
    route->trigger();

    EXPECT_EQ(caption, QStringLiteral("Begleitzettel [%1]").arg(noteTemplate));
    EXPECT_EQ(subject, QStringLiteral("Angewendete Richtlinie: ") + form->SeriesExpr().Rule()->Law);
    // The remark, the properties frame's object and the points of the series.
    EXPECT_TRUE(shown.contains(QStringLiteral("Eilig prüfen"))) << S(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("Objekt: Halle 3"))) << S(shown);
    EXPECT_EQ(PointsIn(shown, true), points) << S(shown);
    EXPECT_EQ(TFormManager::Instance()->FormLook(QStringLiteral("Routing")).Form(), nullptr)
        << "the note goes after use";
    EXPECT_EQ(form->Routing(), noteTemplate);
    EXPECT_FALSE(form->RoutDirty());

    const QString saved = FileText(html);
    EXPECT_TRUE(saved.contains(QStringLiteral("Eilig prüfen"))) << S(saved);
    EXPECT_EQ(PointsIn(saved, true), points) << S(saved);
    // "XML erstellen": the data the note was made of, under the note's caption.
    const QString xml = FileText(QDir(UserDataFolder()).filePath(QStringLiteral("Begleitzettel.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Eilig prüfen"))) << S(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Point>Tor %1</Point>").arg(PointCount))) << S(xml);

    const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << S(info);
    const int pageCount = pages.captured(1).toInt();
    EXPECT_GE(pageCount, 3) << S(info);
    QStringList printed;
    for (int page = 1; page <= pageCount; ++page) {
        const QString number = QString::number(page);
        const QStringList onPage =
            PointsIn(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"),
                                                        number, pdf, QStringLiteral("-")}));
        EXPECT_FALSE(onPage.isEmpty()) << "page " << page;
        printed += onPage;
    }
    EXPECT_EQ(printed, points);
}
