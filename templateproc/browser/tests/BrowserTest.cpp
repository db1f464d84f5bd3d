/*
 * Drives the browser controls against a running web engine and judges the results from outside, by
 * the saved files and what pdfinfo, pdftotext and python3 report about them. Pages are loaded from
 * text, a DOM or a body fragment, then painted, printed, saved or scripted. The helpers at the top
 * build the 1600 pixel sample page, run the tools and read or write the page setup in the
 * registry. That key belongs to the current user rather than to a test, so the printing test
 * compares its content before, during and after each run. Message dialogs that would wait for a
 * person are answered through a subscription.
 */
#include "foundation/registry/Registry.h"
#include "templateproc/browser/BrowserUtils.HtmlPdf.h"
#include "templateproc/browser/BrowserUtils.Paint.h"
#include "templateproc/browser/BrowserUtils.Script.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "testsupport/Caught.h"
#include "testsupport/FullDiskSave.h"
#include "testsupport/WaitFor.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed EXPECT does not end the function, so the path is returned in either case. The file
    // closes when it goes out of scope, which puts the bytes on disk before the caller uses the
    // path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Output of a program of the machine, such as pdftotext or python3.
QString RunTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing";
    QProcess process;
    process.start(path, arguments);
    // Waits up to 30 seconds. The error output in the check below is read only when the exit code
    // is not 0, so a failure shows the tool's own message.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// 40 rows of 40 pixels: 1600 pixels, more than one A4 page of 1123 and less than two.
QString TwoPageDocument()
{
    QString rows;
    for (int i = 1; i <= 40; ++i)
        rows += QStringLiteral("<div style=\"height:40px\">Zeile %1</div>").arg(i);
    // The red square is positioned absolutely and takes no room in the flow, so the rows start at
    // the top and the body stays 40 * 40 = 1600 pixels high.
    return QStringLiteral("<html><head><title>Prüfbericht</title></head><body style=\"margin:0\">"
                          "<div style=\"position:absolute;right:0;top:0;width:100px;height:100px;"
                          "background:#ff0000\"></div>%1</body></html>")
        .arg(rows);
}

void WriteUserPageSetup()
{
    TRegistry user;
    user.SetRootKey(HKEY_CURRENT_USER);
    // A failed ASSERT leaves only this function and not the test that called it. The caller
    // therefore reads the values back before it relies on them.
    ASSERT_TRUE(user.OpenKey(TPageSetup::RegistryKey, true));
    user.WriteReal(QStringLiteral("margin_left"), 0.75);
    user.WriteString(QStringLiteral("footer"), QStringLiteral("vom Benutzer"));
}

// margin_left and footer of the browser's page-setup key.
QString UserPageSetup()
{
    TRegistry user;
    user.SetRootKey(HKEY_CURRENT_USER);
    // Opened without creating the key. A key that cannot be opened gives an empty string, which
    // differs from any stored pair because that has at least the space between its two parts.
    if (!user.OpenKey(TPageSetup::RegistryKey, false))
        return QString();
    return QStringLiteral("%1 %2")
        .arg(user.GetReal(QStringLiteral("margin_left"), -1))
        .arg(user.GetString(QStringLiteral("footer"), QString()));
}

} // namespace

TEST(PaintBrowser, PaintsThePageAtThePageSetupsSize)
{
    ASSERT_TRUE(HeadlessEngineReady());
    TPageSetup setup;
    TPaintBrowser browser(setup, QString());
    EXPECT_EQ(browser.PaintDevice(), QStringLiteral("Any"));
    EXPECT_EQ(browser.Form()->windowTitle(), QStringLiteral("Paint-Browser"));
    EXPECT_EQ(TPaintBrowser(setup, QStringLiteral("PDF")).PaintDevice(), QStringLiteral("PDF"));

    browser.LoadFromText(TwoPageDocument());
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("seite.png"));
    ASSERT_TRUE(browser.GetBitmap().save(png));
    const QImage image(png);
    // A4 is 210 by 297 mm; at 96 pixels to the inch that is 793.7 by 1122.5, rounded to 794 by
    // 1123. The picture is one page high although the document has 1600 pixels.
    EXPECT_EQ(image.size(), QSize(794, 1123));
    // The red square at the top right corner, the first rows at the left.
    EXPECT_EQ(image.pixelColor(744, 50), QColor(255, 0, 0));
    // The square covers x from 694 to 793 and y from 0 to 99. The point at height 50 is inside it,
    // this one is 50 pixels below its edge and must show the white page.
    EXPECT_EQ(image.pixelColor(744, 150), QColor(255, 255, 255));
    // Counts text pixels of the first rows without depending on the exact shape of the letters.
    // The scan stops at x = 200, well left of the square, whose red has a lightness of about 127
    // and could pass for dark.
    int dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            dark += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 50);
}

TEST(Browser, PdfCoversTheWholeDocument)
{
    TPageSetup setup;
    TPaintBrowser browser(setup, QString());
    browser.LoadFromText(TwoPageDocument());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("seite.pdf"));
    browser.PrintToPdf(pdf, setup);
    // The line break in the pattern pins the number to exactly 2; without it 20 pages would match
    // too.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // The options -f and -l limit the output to one page, and the final dash sends the text to
    // standard output, where RunTool reads it.
    const QString first =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QString second =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                              QStringLiteral("2"), pdf, QStringLiteral("-")});
    // The line break keeps "Zeile 10" to "Zeile 19" from matching. Row 40 lies at 1560 to 1600
    // pixels, past the 1123 of the first page, so it must appear on the second page only.
    EXPECT_TRUE(first.contains(QStringLiteral("Zeile 1\n")));
    EXPECT_FALSE(first.contains(QStringLiteral("Zeile 40")));
    EXPECT_TRUE(second.contains(QStringLiteral("Zeile 40")));
}

TEST(Browser, LoadsReadsAndChangesTheDocument)
{
    TBrowser browser;
    EXPECT_FALSE(browser.HasDocument());
    browser.Blank();
    EXPECT_TRUE(browser.HasDocument());

    TXMLDOMDocument document;
    ASSERT_TRUE(document.LoadXml("<html><body><p id=\"a\">Kraft: 5 N</p></body></html>"));
    browser.LoadFromDom(document);
    EXPECT_TRUE(browser.HtmlText().contains(QStringLiteral("<p id=\"a\">Kraft: 5 N</p>")));
    browser.LoadBody(QStringLiteral("<b>Weg \"neu\"</b>"));
    // LoadBody replaces the content of the body: the paragraph from the DOM is gone and only the
    // new fragment is left, with its double quotes intact.
    EXPECT_EQ(browser.RunScript(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<b>Weg \"neu\"</b>"));

    QTemporaryDir dir;
    browser.SaveToFile(dir.filePath(QStringLiteral("seite.html")));
    QFile saved(dir.filePath(QStringLiteral("seite.html")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<b>Weg \"neu\"</b>"));

    // Larger than a page the engine takes inline.
    QString words;
    // Each word has 6 bytes with its space, so 200000 of them make 1200000 bytes, above the
    // 1048576 checked below.
    for (int i = 0; i < 200000; ++i)
        words += QStringLiteral("Wort%1 ").arg(i % 10);
    const QString large = QStringLiteral("<p>%1</p><p id=\"end\">Ende</p>").arg(words);
    ASSERT_GT(large.toUtf8().size(), 1024 * 1024);
    browser.LoadFromText(large);
    // The paragraph stands behind all the words, so finding its text shows that the page arrived
    // to its end.
    EXPECT_EQ(browser.RunScript(QStringLiteral("document.getElementById('end').textContent")).toString(),
              QStringLiteral("Ende"));
}

// The page and its PDF, saved on a full disk: the error says so and the old file stays.
TEST(Browser, SavesOnAFullDiskKeepTheOldFile)
{
    TBrowser browser;
    browser.Blank();
    browser.LoadBody(QStringLiteral("<p>%1</p>").arg(QString(3000, u'w')));
    QTemporaryDir html;
    ExpectFullDiskKeepsOldFile(html.filePath(QStringLiteral("seite.html")),
                               [&browser](const QString &path) { browser.SaveToFile(path); });
    QTemporaryDir pdf;
    ExpectFullDiskKeepsOldFile(pdf.filePath(QStringLiteral("seite.pdf")),
                               [&browser](const QString &path) { browser.PrintToPdf(path, TPageSetup()); });
}

TEST(Browser, WaitingEndsAtTheTimeOut)
{
    TBrowser browser;
    browser.Blank();
    // Set after Blank, so the short limit applies to the script and not to loading the empty page.
    // The same number has to come back in the message.
    browser.Timeout = 300;
    // The loop never ends by itself, so the call can return only through the time-out.
    const auto error = Caught<EZelError>([&] { browser.RunScript(QStringLiteral("while (true) {}")); });
    EXPECT_STREQ(error.what(), "Der Browser hat nicht innerhalb von 300 ms geantwortet");
}

TEST(Browser, MhtArchiveHoldsThePageAndWhatItRefersTo)
{
    QTemporaryDir dir;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("bild.png"))));
    WriteFile(dir, QStringLiteral("stil.css"), "p { color: green }");
    TBrowser browser;
    // The picture is named twice and a third one does not exist. The archive must hold the first
    // once and leave the missing one out.
    browser.LoadFromText(
        QStringLiteral("<html><head><title>Prüfung</title><link rel=\"stylesheet\" href=\"stil.css\">"
                       "</head><body><p>Übersicht</p><img src=\"bild.png\"><img src=\"bild.png\">"
                       "<img src=\"fehlt.png\"></body></html>"),
        QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
    const QString mht = dir.filePath(QStringLiteral("seite.mht"));
    browser.SaveToMhtFile(mht);

    // Prints one line for the archive and one for each part. Decoding undoes the transfer
    // encoding, so the lengths can be compared with the files on disk; 'replace' lets binary parts
    // pass through the text search without an exception.
    const QString script = QStringLiteral(R"(
import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(m.get_content_type(), m['Subject'])
for p in m.iter_parts():
    body = p.get_payload(decode=True)
    print(p.get_content_type(), p['Content-Location'], len(body), 'Übersicht' in body.decode('utf-8', 'replace'))
)");
    const QStringList lines = RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, mht})
                                  .trimmed()
                                  .split(QLatin1Char('\n'));
    const QString base = QUrl::fromLocalFile(dir.path()).toString();
    const qint64 pngSize = QFileInfo(dir.filePath(QStringLiteral("bild.png"))).size();
    // The heading, the page, one picture and the style sheet make 4 lines.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("multipart/related Prüfung"));
    // The page's length depends on how the engine writes the markup, so only the type and the
    // found word are checked.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("text/html "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" True"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("image/png %1/bild.png %2 False").arg(base).arg(pngSize))
        << lines[2].toStdString();
    // The style sheet "p { color: green }" has 18 bytes.
    EXPECT_EQ(lines[3], QStringLiteral("text/css %1/stil.css 18 False").arg(base)) << lines[3].toStdString();
}

TEST(ScriptBrowser, RunsFunctionsOfAScriptFile)
{
    QTemporaryDir dir;
    const QString script = WriteFile(dir, QStringLiteral("hilfe.js"),
                                     "function verdopple(x) { document.body.innerHTML += ':' + (2 * x); }\n"
                                     "function summe(a, b) { return a + b; }\n");
    TScriptBrowser browser;
    // Returns the body after the call: the function appends ':' and 2 * 21 to the given fragment.
    EXPECT_EQ(
        browser.ExecuteBodyScript(script, QStringLiteral("verdopple(21)"), QStringLiteral("<i>Wert</i>")),
        QStringLiteral("<i>Wert</i>:42"));
    EXPECT_EQ(browser.ExecuteDirectScript(script, QStringLiteral("summe(2, 3)")), QStringLiteral("5"));
    // The direct call returns the function's value as text. The double quote inside the argument
    // must survive the way into the script and back.
    EXPECT_EQ(browser.ExecuteDirectScript(script, QStringLiteral("summe('a\"', 'b')")),
              QStringLiteral("a\"b"));
}

TEST(Browser, OnlyPrintingPutsThePageSetupIntoTheRegistry)
{
    WriteUserPageSetup();
    const QString user = UserPageSetup();
    ASSERT_EQ(user, QStringLiteral("0.75 vom Benutzer"));
    TPageSetup setup;
    setup.MarginLeft = 0.5;
    setup.Footer = QStringLiteral("Prüfbericht");
    QTemporaryDir dir;
    TBrowser browser;
    browser.LoadFromText(TwoPageDocument());
    QString duringPrint;
    // Runs in the middle of Print, so it can note what the registry holds at that moment. The
    // printer writes a PDF, so no real device is needed.
    browser.PrinterFactory = [&] {
        duringPrint = UserPageSetup();
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(QStringLiteral("gedruckt.pdf")));
        return printer;
    };

    // The preview is closed as soon as it has shown the document.
    QTimer closer;
    // The timer keeps firing while the modal preview runs its own event loop. It repeats because
    // the dialog may not be open at the first tick.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closer.start(50);
    browser.Print(true, true, setup);
    closer.stop();
    // The string was empty before, so this equality also proves that the preview asked for a
    // printer, with the user's values still in the registry.
    EXPECT_EQ(duringPrint, user);
    EXPECT_EQ(UserPageSetup(), user);

    browser.Print(false, true, setup);
    // Without the preview the given setup is in the registry while printing, and the user's values
    // must be back once Print has returned.
    EXPECT_EQ(duringPrint, QStringLiteral("0.5 Prüfbericht"));
    EXPECT_EQ(UserPageSetup(), user);
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("gedruckt.pdf"))})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
}

namespace {

// Answers every PDF error dialog with the next of the answers, running the action before it; records the
// captions.
struct PdfErrorAnswers
{
    explicit PdfErrorAnswers(std::vector<std::pair<TModalResult, std::function<void()>>> answers)
        : FAnswers(std::move(answers))
    {
        // The handler captures this, so the object must stay at its address until the destructor
        // unsubscribes. The caption is noted first, so dialogs beyond the last answer are counted
        // too; their result is left as it is.
        FId = TDlgMessageExt::Subscribe([this](QObject *, TDlgMessageExt &message) {
            Captions << message.Value.Caption;
            if (FAnswers.empty())
                return;
            // The action comes before the answer, so what it changes is in place when the retry
            // starts.
            if (FAnswers.front().second)
                FAnswers.front().second();
            message.ModalResult = FAnswers.front().first;
            FAnswers.erase(FAnswers.begin());
        });
    }
    ~PdfErrorAnswers() { TDlgMessageExt::Unsubscribe(FId); }

    QStringList Captions;

private:
    // The next answer is at the front; an empty function means that nothing happens before it is
    // given.
    std::vector<std::pair<TModalResult, std::function<void()>>> FAnswers;
    int FId = 0;
};

} // namespace

TEST(HtmlPdf, TheWholeDocumentGoesOnA4PagesOf794By1123Pixels)
{
    EXPECT_EQ(A4PixelSize(), QSize(794, 1123));
    QWebEngineView view;
    // Much smaller than a page, so a PDF that followed the size of the view would fail the checks
    // of page count and format.
    view.resize(400, 300);
    TBrowser browser(view);
    browser.LoadFromText(TwoPageDocument());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zettel.pdf"));
    EXPECT_TRUE(SaveHtmlAsPdf(browser, pdf));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile 40")));
}

TEST(HtmlPdf, ATargetThatCannotBeWrittenOffersRetryAndCancel)
{
    TPageSetup setup;
    TPaintBrowser browser(setup, QString());
    browser.LoadFromText(TwoPageDocument());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("fehlt"));
    const QString pdf = folder + QStringLiteral("/zettel.pdf");
    {
        // The first attempt fails because the folder is missing; the action creates it and the
        // retry succeeds, which makes one caption. The block ends this subscription before the
        // next one begins.
        PdfErrorAnswers answers({{mrRetry, [&] { QDir().mkpath(folder); }}});
        EXPECT_TRUE(SaveHtmlAsPdf(browser, pdf));
        EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("Fehler bei der PDF-Erstellung")});
        EXPECT_TRUE(QFile::exists(pdf));
    }
    const QString other = dir.filePath(QStringLiteral("nirgends/zettel.pdf"));
    // Nothing changes before the retry, so the second attempt fails as well and is cancelled: two
    // captions, the result false and no file.
    PdfErrorAnswers answers({{mrRetry, nullptr}, {mrCancel, nullptr}});
    EXPECT_FALSE(SaveHtmlAsPdf(browser, other));
    EXPECT_EQ(answers.Captions.size(), 2);
    EXPECT_FALSE(QFile::exists(other));
}
