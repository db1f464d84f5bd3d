/*
 * Drives the HTML document window through TFormBegleitzettel, with the real processor registered
 * by the fixture. Apart from the test of the template's path, the tests write a small template
 * into a temporary folder, set it, and make the document by showing the window, saving or calling
 * Run. The result is read back from the web view, the written file or the PDF tools. The template
 * and the data have to be in place before the window is shown, since showing already makes the
 * document.
 */
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "foundation/com/InProc.Registry.h"
#include "htmlwindows/Form_Begleitzettel.h"
#include "htmlwindows/tests/HtmlTemplateFile.h"
#include "templateproc/browser/BrowserUtils.WebBrowser.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"
#include "ui/tests/Screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Output of a program of the machine (pdfinfo, pdftotext).
QString Tool(const QString &program, const QStringList &arguments)
{
    // A program that is not installed gives an empty path: the process does not start, the
    // expectation fails and the caller gets an empty text.
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether the web view comes to show the text.
bool Shows(QWebEngineView &view, const QString &text)
{
    // The text is fetched anew at each try, because the page loads asynchronously; after 20
    // seconds without a match the answer is false.
    TBrowser browser(view);
    return WaitFor([&] { return browser.HtmlText().contains(text); }, 20000);
}

// The note of the test, its processor created through the registration of the built library.
class FormHtml : public testing::Test
{
protected:
    FormHtml()
    {
        // Checked before a test constructs its window with the web view. It is an EXPECT because
        // the ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(HeadlessEngineReady());
        RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
    }

    QStringList FilesIn() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
};

TEST_F(FormHtml, TheNoteStartsWithTheExamplesTemplateOfTheLanguage)
{
    // Only the language counts: the Austrian locale gets the same German template, while English
    // has a file of its own name.
    EXPECT_EQ(
        S(GetRoutingSheetTemplate(QStringLiteral("/opt/morv"), QLocale(QLocale::German, QLocale::Austria))),
        "/opt/morv/Examples/Begleitzettel.htm");
    EXPECT_EQ(S(GetRoutingSheetTemplate(QStringLiteral("/opt/morv"), QLocale(QLocale::English))),
              "/opt/morv/Examples/Accompanying.htm");
}

TEST_F(FormHtml, ShowingFillsTheNoteWithoutFilesAndSavingWritesIt)
{
    TFormBegleitzettel form(nullptr);
    form.SetTemplate(
        WriteTemplate(dir, QStringLiteral("note.htm"), QStringLiteral("Begleitzettel"),
                      QStringLiteral("<h1>Begleitzettel</h1><p zel:content=\"/source/Data/Note\">x</p>")));
    form.PropList().Add(QStringLiteral("Note"), QStringLiteral("Bemerkungen"),
                        QStringLiteral("Eilig prüfen"));
    int loads = 0;
    // Connected before show() so that the first load is counted too; exactly one load means that
    // neither a blank page nor a second run came in between.
    QObject::connect(form.WebBrowser().page(), &QWebEnginePage::loadStarted, [&loads] { ++loads; });
    EXPECT_TRUE(form.WebBrowser().url().isEmpty()) << "nothing is loaded before the note";
    form.show();
    EXPECT_TRUE(Shows(form.WebBrowser(), QStringLiteral("Eilig prüfen")));
    EXPECT_EQ(loads, 1);
    // The template is still the only file: the document reached the view without an intermediate
    // file beside it.
    EXPECT_EQ(FilesIn(), QStringList{QStringLiteral("note.htm")});
    Keep(form, "Begleitzettel");

    const QString saved = dir.filePath(QStringLiteral("zettel.htm"));
    form.SaveHtml(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Eilig prüfen")));
    // Showing and saving both ran by now; a written document is what makes the window count as
    // published.
    EXPECT_TRUE(form.IsPublished());
}

// A command given while the window's page still loads (a user quick on "PDF speichern") started a second
// run inside the first, which ended the browser the first one was still waiting on.
TEST_F(FormHtml, TheCommandsWaitUntilThePageOfTheWindowHasLoaded)
{
    const char *const commands[] = {"ActionOpen", "ActionPreview", "ActionPrint", "ActionSaveHtm",
                                    "ActionSavePdf"};
    TFormBegleitzettel form(nullptr);
    form.SetTemplate(WriteTemplate(dir, QStringLiteral("note.htm"), QStringLiteral("Begleitzettel"),
                                   QStringLiteral("<p zel:content=\"/source/Data/Vers\">v</p>")));
    const QString pdf = dir.filePath(QStringLiteral("zettel.pdf"));
    QStringList offeredWhileLoading;
    // The timer fires as soon as an event loop runs, which is inside show() while the window waits
    // for its page. The lambda thus acts in the middle of the loading, where a quick user would.
    QTimer::singleShot(0, &form, [&] {
        for (const char *command : commands)
            if (form.Action(QString::fromLatin1(command)).isEnabled())
                offeredWhileLoading << QString::fromLatin1(command);
        // What the offered command does once its file is chosen.
        if (offeredWhileLoading.contains(QStringLiteral("ActionSavePdf")))
            form.SavePdf(pdf);
    });
    form.show();
    EXPECT_TRUE(offeredWhileLoading.isEmpty()) << S(offeredWhileLoading.join(QStringLiteral(", ")));
    // Once show() has returned the run is over, so the same commands have to be offered again.
    for (const char *command : commands)
        EXPECT_TRUE(form.Action(QString::fromLatin1(command)).isEnabled()) << command;
    ASSERT_TRUE(form.SavePdf(pdf));
    // The test adds no entry "Vers": the window puts the program's version into the data itself.
    EXPECT_TRUE(Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(ProgramVersionText()));
}

TEST_F(FormHtml, XmlErstellenWritesTheDataIntoTheUsersDataFolder)
{
    TFormBegleitzettel form(nullptr);
    form.SetTemplate(WriteTemplate(dir, QStringLiteral("note.htm"), QStringLiteral("Begleitzettel"),
                                   QStringLiteral("<p zel:content=\"/source/Data/Note\">x</p>")));
    form.PropList().Add(QStringLiteral("Note"), QStringLiteral("Bemerkungen"), QStringLiteral("Eilig"));
    form.CheckBoxXml().setChecked(true);
    // Works without showing the window. With false no document is saved, so the data file can only
    // come from the checked box.
    form.Run(false);
    // The name is the window's caption, and the folder is the user's data folder, not the test's
    // temporary one.
    QFile xml(QDir(UserDataFolder()).filePath(QStringLiteral("Begleitzettel.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << S(xml.fileName());
    EXPECT_TRUE(QString::fromUtf8(xml.readAll()).contains(QStringLiteral("Eilig")));
}

TEST_F(FormHtml, ATemplateOfTheOldFormatShowsTheRedNoticeInsteadOfFailing)
{
    TFormBegleitzettel form(nullptr);
    // A template of the old format knows nothing of the template language: its placeholders are text.
    const QString old = dir.filePath(QStringLiteral("alt.htm"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand because WriteTemplate would declare the template language's namespace, which
    // a template of the old format lacks.
    file.write("<html><head><title>Begleitzettel</title></head><body><p>%QZ_Name%</p></body></html>");
    file.close();
    form.SetTemplate(old);
    form.Run(false);
    // Read without waiting: Run has to return only after the notice is loaded.
    const QString shown = TBrowser(form.WebBrowser()).HtmlText();
    EXPECT_TRUE(shown.contains(QStringLiteral("das Format der HTML-Vorlage wird nicht mehr unterstützt")))
        << S(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("color:red"))) << S(shown);
}

TEST_F(FormHtml, OtherFailuresOfTheProcessorReachTheCaller)
{
    TFormBegleitzettel form(nullptr);
    // The bracket of concat is never closed. The page does declare the template language, so this
    // must not pass for the old format and has to reach the caller as an exception.
    form.SetTemplate(WriteTemplate(dir, QStringLiteral("fehler.htm"), QStringLiteral("Begleitzettel"),
                                   QStringLiteral("<p zel:content=\"concat(\">x</p>")));
    EXPECT_EQ(S(Caught<Exception>([&] { form.Run(false); }).message()),
              "Bei der Ausführung ist ein Fehler aufgetreten");
}

TEST_F(FormHtml, APdfOfALongNoteHoldsEveryPage)
{
    QString rows;
    // 60 rows of 40 px make 2400 px. An A4 page is about 1123 px high at 96 px per inch, so two
    // pages are too short and three suffice even with margins.
    for (int i = 1; i <= 60; ++i)
        rows += QStringLiteral("<div style=\"height:40px\">Zeile %1</div>").arg(i);
    TFormBegleitzettel form(nullptr);
    form.SetTemplate(WriteTemplate(dir, QStringLiteral("lang.htm"), QStringLiteral("Begleitzettel"),
                                   rows + QStringLiteral("<p zel:content=\"/source/Data/Vers\">v</p>")));
    form.show();
    const QString pdf = dir.filePath(QStringLiteral("zettel.pdf"));
    ASSERT_TRUE(form.SavePdf(pdf));
    const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
    // The line end after the 3 keeps a count such as 30 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << S(info);
    const QString text = Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // With the line end, since "Zeile 1" alone would also be found in "Zeile 10".
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile 60"))) << S(text);
    EXPECT_TRUE(form.IsPublished());
}

} // namespace
