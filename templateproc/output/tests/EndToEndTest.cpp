/*
 * Runs a small page through the whole output and checks the results with readers other than the
 * code that wrote them: Qt's image reader, pdftotext, pdfinfo and a Python client. One test writes
 * a file of each target type, the other writes none and fetches the result over HTTP. Both use the
 * same page and logo, so the expected texts, colours and sizes follow from the constants and
 * helpers at the top. The logo has to be provided before the run, because the page refers to it by
 * name.
 */
#include "OutputFixture.h"
#include "OutputTestSupport.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "ui/tests/EmfSvg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QRegularExpression>
#include <QWebEngineView>

namespace {

// Serves both as the content of the logo medium and, encoded a second time, as the measure of the
// length the server must deliver.
QByteArray PngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A format without alpha, so that the picture decoded from the MHT part can be compared with this
// one as a whole.
QImage BlueSquare()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    return image;
}

// Compares channel by channel, limits included: with a tolerance of 24, (231, 24, 24) still passes
// as red, while 0 demands the exact colour.
bool Near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The page of the samples: the red box, text, and the picture "logo.png" below the text.
const char *const PageWithPicture =
    "<div style=\"position:absolute;left:0;top:0;width:100px;height:50px;background:#ff0000\"/>"
    "<h1 style=\"margin-top:80px\">Schließkraft</h1><p zel:content=\"concat('Tür ', 4)\">x</p>"
    "<img src=\"logo.png\" style=\"position:absolute;left:200px;top:0\"/>";

class EndToEnd : public OutputFixture
{
protected:
    void ProvideLogo()
    {
        auto logo = std::make_unique<TBinMedium>(QStringLiteral("logo.png"), PngOf(BlueSquare()));
        // Saving comes before Add, since the pointer is empty once it has been moved into the
        // provider.
        output.SaveMedium(*logo, QStringLiteral("logo.png"));
        session.Provider()->Add(std::move(logo));
    }
};

TEST_F(EndToEnd, OneRunWritesEveryTargetTypeAndIndependentReadersReadThem)
{
    output.CreateFiles = cfEver;
    session.TargetName().SetByCall(File(QStringLiteral("bericht.html")));
    ProvideLogo();
    // These names come on top of the HTML target, so a single run has to produce nine files.
    for (const char *name : {"bericht.mht", "bericht.txt", "bericht.pdf", "bericht.png", "bericht.jpg",
                             "bericht.bmp", "bericht.gif", "bericht.emf"})
        output.ExportList() << QString::fromLatin1(name);
    Run(File(QStringLiteral("bericht.html")), QString::fromUtf8(PageWithPicture));
    EXPECT_FALSE(session.ErrorLog().HasErrors());

    QFile html(File(QStringLiteral("bericht.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // The content expression concat('Tür ', 4) has replaced the placeholder "x" of the paragraph.
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("<p>Tür 4</p>")));

    const QString text = ReadText(File(QStringLiteral("bericht.txt")));
    // The heading ends with a Windows line break, whereas the last paragraph ends the file without
    // one.
    EXPECT_TRUE(text.contains(QStringLiteral("Schließkraft\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Tür 4"))) << text.toStdString();

    const QJsonObject mht = MimeParts(File(QStringLiteral("bericht.mht")));
    EXPECT_EQ(mht[QStringLiteral("type")].toString().toStdString(), "multipart/related");
    const QJsonArray parts = mht[QStringLiteral("parts")].toArray();
    // Page and logo. The test stops here on any other count, as both parts are indexed below.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString().toStdString(), "text/html");
    EXPECT_EQ(parts[0][QStringLiteral("location")].toString().toStdString(), "bericht.html");
    EXPECT_TRUE(parts[0][QStringLiteral("text")].toString().contains(QStringLiteral("<p>Tür 4</p>")));
    EXPECT_EQ(parts[1][QStringLiteral("location")].toString().toStdString(), "logo.png");
    // Compares decoded pixels, which shows that the picture survived the packing intact.
    EXPECT_EQ(QImage::fromData(QByteArray::fromHex(parts[1][QStringLiteral("hex")].toString().toLatin1())),
              BlueSquare());

    const QString pdf = File(QStringLiteral("bericht.pdf"));
    // The "-" makes pdftotext write to standard output instead of a file.
    const QString pdfText = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Schließkraft"))) << pdfText.toStdString();
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Tür 4"))) << pdfText.toStdString();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // pdfinfo pads its labels to a column, hence the " +"; the line break at the end rules out a
    // longer value.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Prüfbericht\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Producer: +ZEL-Processor \\(Version 2\\.52\\.65\\)\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +1\n")))) << info.toStdString();

    // Pictures are expected to cover the whole page in pixels, not just the area that has content.
    const QSize page(session.PageSetup().PixelWidth(), session.PageSetup().PixelHight());
    const struct
    {
        const char *Name, *Format;
        int Tolerance; // JPEG changes colours a little
    } pictures[] = {{"bericht.png", "png", 0},
                    {"bericht.jpg", "jpeg", 24},
                    {"bericht.bmp", "bmp", 0},
                    {"bericht.gif", "gif", 0}};
    for (const auto &picture : pictures) {
        // Names the picture in the message of a failed check, as the loop runs the same lines for
        // all formats.
        SCOPED_TRACE(picture.Name);
        QImageReader reader(File(QString::fromLatin1(picture.Name)));
        EXPECT_EQ(reader.format(), QByteArray(picture.Format));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), page);
        // The points follow from the page's styles: (50, 25) is the centre of the 100 x 50 box,
        // (220, 20) that of the 40 x 40 logo placed at x = 200, and (150, 25) lies in the empty
        // gap between them.
        EXPECT_TRUE(Near(image.pixelColor(50, 25), Qt::red, picture.Tolerance));
        EXPECT_TRUE(Near(image.pixelColor(220, 20), Qt::blue, picture.Tolerance));
        EXPECT_TRUE(Near(image.pixelColor(150, 25), Qt::white, picture.Tolerance));
    }

    QFile emf(File(QStringLiteral("bericht.emf")));
    ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
    const QString svg = EmfSvg::ToSvg(emf.readAll());
    // Only the presence of a picture is checked; the message is cut to 400 characters, because the
    // SVG can carry the whole image data.
    EXPECT_TRUE(svg.contains(QStringLiteral("<image"))) << svg.left(400).toStdString();
}

TEST_F(EndToEnd, WithoutFilesTheResultIsServedToTheBrowserAndToOtherClientsOnThisMachine)
{
    output.CreateFiles = cfNever;
    // The target is a subfolder, so that geheim.txt, written next to it below, lies one level
    // outside what may be served.
    QDir(dir.path()).mkpath(QStringLiteral("ziel"));
    session.TargetPath().SetByCall(File(QStringLiteral("ziel")));
    QWebEngineView view;
    output.SetBrowser(&view);
    // A medium of the run, which locks the target folder as a referring element does.
    ProvideLogo();
    TMedium *logo = session.Provider()->Find(QStringLiteral("logo.png"));
    // The link is the bare name, which the browser resolves against the address of the page.
    EXPECT_EQ(output.GetLink(logo), QStringLiteral("logo.png"));
    WriteFile(File(QStringLiteral("ziel/rahmen.css")), "p { color: green }");
    WriteFile(File(QStringLiteral("geheim.txt")), "geheim");
    Run(QStringLiteral("seite.html"), QString::fromUtf8(PageWithPicture));
    // Stops the test here if there is no server, as the next line dereferences it.
    ASSERT_NE(session.HttpServer(), nullptr);
    const QString url = session.HttpServer()->URL();
    EXPECT_EQ(view.url(), QUrl(url + QStringLiteral("seite.html")));
    EXPECT_EQ(view.title(), QStringLiteral("Prüfbericht"));
    // Neither the page nor the logo has reached the disk; only the style sheet written by the test
    // is there.
    EXPECT_EQ(FilesIn(File(QStringLiteral("ziel"))), (QStringList{QStringLiteral("rahmen.css")}));

    // Another program reads the page, the medium and a file of the target folder, and nothing else.
    const QString fetched = RunTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, urllib.request, urllib.error\n"
                        "for path in sys.argv[2:]:\n"
                        "    try:\n"
                        "        body = urllib.request.urlopen(sys.argv[1] + path, timeout=10).read()\n"
                        "        page = b'T\\xc3\\xbcr 4' in body or b'T\\xfcr 4' in body\n"
                        "        print(path, 200, len(body), page, b'geheim' in body)\n"
                        "    except urllib.error.HTTPError as e:\n"
                        "        print(path, e.code)\n"),
         QString(url).replace(QStringLiteral("localhost"), QStringLiteral("127.0.0.1")),
         QStringLiteral("seite.html"), QStringLiteral("LOGO.PNG"), QStringLiteral("rahmen.css"),
         QStringLiteral("../geheim.txt"), QStringLiteral("%2E%2E/geheim.txt"),
         QStringLiteral("/etc/passwd")});
    // One line per requested path: name, status, length, whether "Tür 4" occurs in UTF-8 or
    // Latin-1, and whether "geheim" occurs. A refused path has just name and status.
    const QStringList lines = fetched.trimmed().split(QLatin1Char('\n'));
    // The page's length is not known beforehand, so it is copied from the answer itself and only
    // the other fields count. LOGO.PNG must find the medium despite its capitals, and 18 is the
    // length of the style sheet. The last three paths try to leave the folder by "..", by its
    // percent-encoded form and by an absolute name, and each must give 404.
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("seite.html 200 %1 True False").arg(lines.value(0).section(' ', 2, 2)),
                     QStringLiteral("LOGO.PNG 200 %1 False False").arg(PngOf(BlueSquare()).size()),
                     QStringLiteral("rahmen.css 200 18 False False"), QStringLiteral("../geheim.txt 404"),
                     QStringLiteral("%2E%2E/geheim.txt 404"), QStringLiteral("/etc/passwd 404")}))
        << fetched.toStdString();
    // The view is a local of this test and is destroyed before the fixture's output, which must
    // not keep a pointer to it.
    output.SetBrowser(nullptr);
}

} // namespace
