/*
 * Runs small templates through the output and checks what reaches the disk, the browser, the
 * printer or the desktop for different targets. The usual order is to choose CreateFiles, call the
 * fixture's Run, then look at the target file, the session and the error log. InExecute decides
 * where a failure of the output goes: raised to the caller when set, entered in the error log when
 * not. Tests that hand the output a web view take it back before the view is destroyed.
 */
#include "OpenedUrls.h"
#include "OutputFixture.h"
#include "OutputTestSupport.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/document/Zep.LogPage.h"
#include "testsupport/Caught.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QWebEngineView>
#include <QtEndian>

#include <libxml/tree.h>

#include <utility>
#include <vector>

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// The tEXt chunks of a PNG file as "keyword=text", read chunk by chunk.
QStringList PngTexts(const QByteArray &png)
{
    QStringList texts;
    // A chunk is a four-byte length, a four-byte type, the data and a four-byte checksum, so 12 +
    // length leads to the next. After the 8-byte signature, an IHDR with 13 bytes of data moves
    // the position from 8 to 33. The loop stops when fewer than 12 bytes are left.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        // A zero byte separates keyword and text within the data; it becomes the equals sign here.
        if (type == "tEXt")
            texts << QString::fromLatin1(data).replace(QChar(0), QLatin1Char('='));
        at += 12 + length;
    }
    return texts;
}

using Output = OutputFixture;

TEST_F(Output, AnHtmlTargetIsThePageMediumItselfWrittenToTheTarget)
{
    output.CreateFiles = cfEver;
    Run(QStringLiteral("bericht.html"), QString::fromUtf8(SampleBody));
    ASSERT_NE(output.Target(), nullptr);
    EXPECT_EQ(output.Target(), output.HtmlSite());
    EXPECT_EQ(session.TargetName().Stored(), File(QStringLiteral("bericht.html")));
    const QString html = QString::fromUtf8(ReadAll(File(QStringLiteral("bericht.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Tür 4</p>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("zel:")));
}

TEST_F(Output, ATextTargetIsTheTrimmedTextWithCrLfLineEnds)
{
    output.CreateFiles = cfEver;
    // The line breaks around the elements are there to be trimmed, while the one within the pre
    // has to survive as a line end.
    Run(QStringLiteral("bericht.txt"),
        QStringLiteral("\n  <pre>Zeile 1\nZeile 2</pre>\n<p zel:content=\"'Ende'\"/>\n  "));
    EXPECT_NE(output.Target(), output.HtmlSite());
    const QString text = ReadText(File(QStringLiteral("bericht.txt")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Prüfbericht"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Zeile 1\r\nZeile 2\r\nEnde"))) << text.toStdString();
    // The pattern matches a line feed that has no carriage return before it.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n")))) << text.toStdString();
}

TEST_F(Output, APngTargetCarriesItsTextsInTheirOrderAndSoftwareAlways)
{
    output.CreateFiles = cfEver;
    session.Author = QStringLiteral("Anna Groß");
    session.Copyright = QStringLiteral("Quarnetix");
    Run(QStringLiteral("bild.png"), QString::fromUtf8(SampleBody));
    const QByteArray png = ReadAll(File(QStringLiteral("bild.png")));
    const QStringList texts = PngTexts(png);
    ASSERT_EQ(texts.size(), 5) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Title=Prüfbericht"));
    EXPECT_EQ(texts[1], QStringLiteral("Author=Anna Groß"));
    EXPECT_EQ(texts[2], QStringLiteral("Copyright=Quarnetix"));
    EXPECT_EQ(texts[3], QStringLiteral("Creation Time=") +
                            session.TimeStamp.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    EXPECT_EQ(texts[4], QStringLiteral("Software=ZEL-Processor (Version 2.52.65)"));
    // Still a picture every reader takes: the page at the page setup's size, the red box at the top left.
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(session.PageSetup().PixelWidth(), session.PageSetup().PixelHight()));
    // The box covers 0 to 99 across and 0 to 49 down, so (50, 25) is its middle; (150, 25) lies to
    // its right, in the empty space above the heading, which starts 80 pixels down.
    EXPECT_EQ(image.pixelColor(50, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 25), QColor(255, 255, 255));
}

// The run raises its output's failure with the failure's text among its details.
QString Texts(const EZelError &error)
{
    return QString::fromUtf8(error.what()) + QLatin1Char('\n') + error.Details().join(QLatin1Char('\n'));
}

TEST_F(Output, TypesThatAreNotMadeFailNamingTheType)
{
    output.CreateFiles = cfEver;
    output.InExecute = true;
    for (const char *name : {"bericht.xps", "stil.css"}) {
        SCOPED_TRACE(name);
        // Takes what follows the first dot: "bericht.xps" gives ".xps".
        const QString extension =
            QStringLiteral(".") + QString::fromLatin1(name).section(QLatin1Char('.'), 1);
        const EZelError error =
            Caught<EZelError>([&] { Run(QString::fromLatin1(name), QString::fromUtf8(SampleBody)); });
        EXPECT_TRUE(Texts(error).contains(
            QStringLiteral("Dateien mit der Endung \"%1\" werden (noch) nicht erstellt").arg(extension)))
            << Texts(error).toStdString();
        EXPECT_FALSE(QFile::exists(File(QString::fromLatin1(name))));
    }
}

TEST_F(Output, AFailureInARunIsRaisedAfterTheCopiesAreSaved)
{
    output.CreateFiles = cfEver;
    output.InExecute = true;
    output.ExportList() << QStringLiteral("kopie.html") << QStringLiteral("kopie.txt");
    EXPECT_ANY_THROW(Run(QStringLiteral("bericht.xps"), QString::fromUtf8(SampleBody)));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("kopie.html"))));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("kopie.txt"))));
    EXPECT_FALSE(session.ErrorLog().HasErrors());

    // Outside a run the failure goes into the error log and nothing is raised.
    output.InExecute = false;
    // The same target fails again, so a count of 1 shows that the first failure left no entry.
    Run(QStringLiteral("bericht.xps"), QString::fromUtf8(SampleBody));
    EXPECT_EQ(session.ErrorLog().Count(), 1);
}

// A result that does not read back (a control character put into it past every filter) fails the run with
// the parser's reason instead of writing an empty page and reporting success.
TEST_F(Output, AResultThatDoesNotReadBackFailsTheRunWithTheParsersReason)
{
    output.CreateFiles = cfEver;
    output.InExecute = true;
    session.TargetName().SetByCall(QStringLiteral("bericht.html"));
    TXMLDOMDocument result;
    ASSERT_TRUE(result.LoadXml("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p/></body></html>"));
    // Found by its local name, because the page's namespace would keep a plain //p from matching.
    xmlNode *paragraph = result.SelectSingleNode(QStringLiteral("//*[local-name()='p']"));
    ASSERT_NE(paragraph, nullptr);
    // The literal is cut in two because a hex escape takes in all hex digits that follow: in one
    // piece, B would become part of it. The text node is put straight into the tree, since XML 1.0
    // does not allow character 1 and parsing could not bring it in.
    xmlAddChild(paragraph, xmlNewDocText(result.Doc(), BAD_CAST "A\x01"
                                                                "B"));
    // Called directly with the prepared result, so no template run stands between the output and
    // the test.
    const EDomError error = Caught<EDomError>([&] { output.Execute(result); });
    EXPECT_STREQ(error.what(), "Fehler beim Parsen der Ergebnisseite");
    const QString details = error.Details().join(QLatin1Char(' '));
    EXPECT_TRUE(details.contains(QStringLiteral("Char value 1 "))) << details.toStdString();
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("bericht.html"))));
}

TEST_F(Output, NothingIsWrittenForCfNeverOrANullTarget)
{
    output.CreateFiles = cfNever;
    Run(QStringLiteral("bericht.html"), QString::fromUtf8(SampleBody));
    EXPECT_EQ(output.OutMode(), omNoFile);
    EXPECT_TRUE(session.TargetName().Stored().isEmpty());

    output.CreateFiles = cfAuto;
    // Here CreateFiles does not forbid files; the null: before the name has to keep the file from
    // being written.
    Run(QStringLiteral("null:bericht.pdf"), QString::fromUtf8(SampleBody));
    EXPECT_EQ(output.OutMode(), omNoFile);
    EXPECT_EQ(FilesIn(dir.path()), QStringList());
}

TEST_F(Output, TheModeFollowsTheTargetWhenFilesAreCreatedAutomatically)
{
    const struct
    {
        const char *Target;
        TOutMode Mode;
    } cases[] = {{"bericht.html", omAll},
                 {"bericht.pdf", omSingle},
                 {"bericht.mht", omSingle},
                 {"bericht.txt", omAll}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Target);
        // The full path matters: a relative name can give omNoFile, as it does in the next test.
        session.TargetName().SetByCall(File(QString::fromLatin1(c.Target)));
        EXPECT_EQ(output.OutMode(), c.Mode);
    }
}

TEST_F(Output, ARelativeTargetInTheCallersBrowserIsServedNotWritten)
{
    // A set of its own leaves the fixture's session alone. The order of declaration counts, as
    // each object is built from those before it.
    TSession served([](bool debug) { return std::make_unique<TServer>(debug); });
    TSource servedSource{served};
    TInclude servedInclude{served};
    TDocument servedDocument{served, servedSource, servedInclude};
    TOutput servedOutput{served, servedSource, servedDocument, servedInclude};
    servedSource.Init();
    servedDocument.Init();
    servedDocument.SetOutput(&servedOutput);
    QWebEngineView view;
    servedOutput.SetBrowser(&view);
    served.TargetName().SetByCall(QStringLiteral("seite.html"));
    EXPECT_EQ(servedOutput.OutMode(), omNoFile);
    // A medium of the run locks the target folder: the page then comes from the private server.
    auto logo = std::make_unique<TBinMedium>(QStringLiteral("logo.png"), QByteArray("png"));
    // Asked while logo still owns the medium; after the move into the provider this pointer would
    // be null.
    EXPECT_EQ(servedOutput.GetLink(logo.get()), QStringLiteral("logo.png"));
    served.Provider()->Add(std::move(logo));
    servedDocument.SetText(Template(QString::fromUtf8(SampleBody)));
    servedDocument.Execute();
    ASSERT_NE(served.HttpServer(), nullptr);
    EXPECT_TRUE(served.ServerIsPrivate());
    EXPECT_EQ(view.url(), QUrl(served.HttpServer()->URL() + QStringLiteral("seite.html")));
    EXPECT_TRUE(view.title().contains(QStringLiteral("Prüfbericht")));
    EXPECT_TRUE(session.TargetName().Stored().isEmpty());
    EXPECT_EQ(FilesIn(TTargetPath::DefaultDir()), QStringList());
    // Both links are cut by hand: servedOutput is destroyed before servedDocument, and view before
    // servedOutput, and each survivor would otherwise keep a pointer to a dead object.
    servedDocument.SetOutput(nullptr);
    servedOutput.SetBrowser(nullptr);
}

TEST_F(Output, WithoutAServerTheResultIsLoadedFromTheDocument)
{
    output.CreateFiles = cfNever;
    QWebEngineView view;
    output.SetBrowser(&view);
    Run(QStringLiteral("bericht.html"), QString::fromUtf8(SampleBody));
    EXPECT_EQ(session.HttpServer(), nullptr);
    EXPECT_EQ(view.title(), QStringLiteral("Prüfbericht"));
    // The view is local and is destroyed before the fixture's output.
    output.SetBrowser(nullptr);
}

TEST_F(Output, TheLinkOfAMediumIsItsNameOrItsFileRelativeToTheTarget)
{
    output.CreateFiles = cfEver;
    session.TargetName().SetByCall(File(QStringLiteral("bericht.html")));
    QDir(dir.path()).mkpath(QStringLiteral("bilder"));
    WriteFile(File(QStringLiteral("bilder/logo.png")), "png");
    TFileMedium logo(QStringLiteral("logo.png"), File(QStringLiteral("bilder/logo.png")));
    logo.SaveToFile(File(QStringLiteral("bilder/logo.png")));
    // The file lies one folder below the target's, hence the folder in the link.
    EXPECT_EQ(output.GetLink(&logo).toStdString(), "bilder/logo.png");
    EXPECT_TRUE(session.TargetPath().Lock());
    output.CreateFiles = cfNever;
    // Without files there is no target to be relative to, so only the name is left.
    EXPECT_EQ(output.GetLink(&logo).toStdString(), "logo.png");
    EXPECT_EQ(output.GetLink(nullptr).toStdString(), "");
}

TEST_F(Output, SendToShellInNoFileModeNeedsARunningServer)
{
    OpenedUrls opened;
    output.CreateFiles = cfNever;
    Run(QStringLiteral("bericht.html"), QString::fromUtf8(SampleBody));
    // Running with cfNever starts no server, so there is no address to open.
    ASSERT_EQ(session.HttpServer(), nullptr);
    EXPECT_FALSE(output.SendToShell());
    EXPECT_TRUE(opened.Urls.isEmpty());

    session.InvokeHttpServer(true, false);
    EXPECT_TRUE(output.SendToShell());
    // The handler collects over the whole test, so the count goes from 1 to 2 and the newest
    // request is the last entry.
    ASSERT_EQ(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls[0], QUrl(session.HttpServer()->URL() + QStringLiteral("bericht.html")));

    // With a file written, its file URL is opened and not the server's address, though a server
    // was started above.
    output.CreateFiles = cfEver;
    Run(QStringLiteral("bericht.html"), QString::fromUtf8(SampleBody));
    EXPECT_TRUE(output.SendToShell());
    ASSERT_EQ(opened.Urls.size(), 2);
    EXPECT_EQ(opened.Urls[1], QUrl::fromLocalFile(File(QStringLiteral("bericht.html"))));
}

TEST_F(Output, PrintsTheResultOnThePrinterWithoutAPrompt)
{
    output.CreateFiles = cfNever;
    const QString printed = File(QStringLiteral("druck.pdf"));
    // The output gets its printer from this factory; one that prints into a PDF file needs no
    // device and lets pdfinfo count the pages.
    output.PrinterFactory = [&printed] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        return printer;
    };
    Run(QStringLiteral("bericht.html"), QString::fromUtf8(SampleBody));
    output.Print(document.Document(), false, true);
    // The line feed in the pattern keeps 10 or 12 pages from passing as 1.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {printed})
                    .contains(QRegularExpression(QStringLiteral("Pages: +1\n"))));
}

TEST_F(Output, ErrorsInsideRulesKeepTheResultAndAFatalErrorShowsTheErrorPage)
{
    output.CreateFiles = cfEver;
    output.InExecute = true;
    session.RenderLog = RenderLogPage;
    // No error count is -1, so a callback that did not come would show.
    int reported = -1;
    session.OnErrors = [&reported](int, int count) { reported = count; };
    // The quote in the middle breaks the first expression; the second rule is sound, and its
    // result has to reach the page.
    Run(QStringLiteral("bericht.html"),
        QStringLiteral("<p zel:content=\"'a'b'\">x</p><p zel:content=\"'gut'\"/>"));
    ASSERT_TRUE(session.ErrorLog().HasErrors());
    output.OutErrors();
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(QString::fromUtf8(ReadAll(File(QStringLiteral("bericht.html"))))
                    .contains(QStringLiteral("<p>gut</p>")));

    // This adds a second entry, so the callback reports 2, and the error page takes the place of
    // the page that the run wrote under the same file name.
    session.ErrorLog().Enter(EZelError(QStringLiteral("Quelle fehlt")), nullptr);
    output.OutErrors();
    EXPECT_EQ(reported, 2);
    const QString page = QString::fromUtf8(ReadAll(File(QStringLiteral("bericht.html"))));
    EXPECT_FALSE(page.contains(QStringLiteral("<p>gut</p>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Quelle fehlt"))) << page.toStdString();
}

} // namespace
