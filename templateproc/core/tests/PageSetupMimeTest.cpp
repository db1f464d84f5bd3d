/*
 * Checks the page setup with its print values in the registry, the file types found from names,
 * and the MIME messages used for archives. Page setup follows a fixed order: Before puts the
 * values into the registry and After brings the earlier ones back. The MIME part tests the
 * quoted-printable encoder alone and then saves a whole message, which a Python process reads and
 * describes line by line for comparison.
 */
#include "foundation/registry/Registry.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/media/MimeMessage.h"
#include "templateproc/core/media/PageSetup.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PageSetup, DefaultsAreA4At96Dpi)
{
    TPageSetup setup;
    // 210 mm at 96 dots per inch are 793.7 pixels and 297 mm are 1122.5, so both sides come out at
    // the next whole pixel.
    EXPECT_EQ(setup.PixelWidth(), 794);
    EXPECT_EQ(setup.PixelHight(), 1123);
    setup.Dpi = 300;
    setup.Width = 8.5;
    // The width is in inches: 8.5 times 300 gives 2550.
    EXPECT_EQ(setup.PixelWidth(), 2550);
    setup.Clear();
    EXPECT_EQ(setup.Dpi, 96);
    EXPECT_TRUE(setup.Bachground);
    EXPECT_FALSE(setup.AutoSize);
}

TEST(PageSetup, PrintValuesStandInTheRegistryOnlyBetweenBeforeAndAfter)
{
    {
        // Lays down values of the user that differ from those of the setup, so the end of the test
        // can tell whether they came back. The block closes the key before Before runs.
        TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(user.OpenKey(TPageSetup::RegistryKey, true));
        user.WriteReal(QStringLiteral("margin_left"), 0.75);
        user.WriteString(QStringLiteral("header"), QStringLiteral("&w&bSeite &p"));
        user.WriteString(QStringLiteral("Print_Background"), QStringLiteral("no"));
    }
    TPageSetup setup;
    setup.MarginLeft = 0.25;
    setup.Footer = QStringLiteral("Prüfbericht");
    setup.Before();
    {
        TRegistry during;
        during.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(during.OpenKey(TPageSetup::RegistryKey, false));
        EXPECT_DOUBLE_EQ(during.GetReal(QStringLiteral("margin_left"), -1), 0.25);
        // The fallback "-" tells a missing value from an empty one: the header has to be there and
        // be empty, so that the text of the user does not get printed.
        EXPECT_EQ(during.GetString(QStringLiteral("header"), QStringLiteral("-")), QString());
        EXPECT_EQ(during.GetString(QStringLiteral("footer"), QStringLiteral("-")),
                  QStringLiteral("Prüfbericht"));
        // Background printing is on by default in the setup, so the "no" of the user has to give
        // way until After.
        EXPECT_EQ(during.GetString(QStringLiteral("Print_Background"), QStringLiteral("-")),
                  QStringLiteral("yes"));
    }
    setup.After();
    TRegistry after;
    after.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(after.OpenKey(TPageSetup::RegistryKey, false));
    EXPECT_DOUBLE_EQ(after.GetReal(QStringLiteral("margin_left"), -1), 0.75);
    EXPECT_EQ(after.GetString(QStringLiteral("header"), QStringLiteral("-")), QStringLiteral("&w&bSeite &p"));
    EXPECT_EQ(after.GetString(QStringLiteral("Print_Background"), QStringLiteral("-")), QStringLiteral("no"));
}

// Case does not matter, and a dot in a folder name is not taken for an extension, as
// "ordner.d/liesmich" shows. A known type may still have no MIME type, as with "x.svg".
TEST(FileTypes, TypesAndMimeTypesByExtension)
{
    const struct
    {
        const char *Name;
        TFileType Type;
        const char *Mime;
    } cases[] = {
        {"photo.JPG", ftJpeg, "image/jpeg"},
        {"readme", ftNone, ""},
        {"a.xyz", ftUnknown, ""},
        {"", ftEmpty, ""},
        {"x.svg", ftSvg, ""},
        {"x.mht", ftMht, "message/rfc822"},
        {"seite.Htm", ftHtml, "text/html"},
        {"d/x.xhtml", ftHtml, "text/html"},
        {"bild.png", ftPing, "image/png"},
        {"ton.wav", ftWave, "audio/wav"},
        {"a.hta", ftHta, "application/hta"},
        {"ordner.d/liesmich", ftNone, ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(TFileTypeStrings::FileType(name, ftNone), c.Type) << c.Name;
        EXPECT_EQ(TFileTypeStrings::ContentType(name), QLatin1String(c.Mime)) << c.Name;
    }
    // The second argument is the answer for a name without an extension. It does not stand in for
    // an unknown extension, which gives ftUnknown, or for an empty name, which gives ftEmpty.
    EXPECT_EQ(TFileTypeStrings::FileType(QStringLiteral("readme"), ftText), ftText);
    EXPECT_EQ(TFileTypeStrings::TypeName(ftPing), QStringLiteral(".png"));
    // The way back gives one fixed spelling, so "photo.JPG" would not get its own extension back.
    EXPECT_EQ(TFileTypeStrings::TypeName(ftJpeg), QStringLiteral(".jpeg"));
    EXPECT_EQ(TFileTypeStrings::TypeName(ftNone), QString());
}

TEST(MimeMessage, QuotedPrintableKeepsLinesShortAndEncodesWhatItMust)
{
    // Longer than an encoded line may be, so the encoder has to break it.
    const QByteArray long_(200, 'a');
    const QByteArray encoded = QuotedPrintable(long_ + "\nx=y \nä");
    for (const QByteArray &line : encoded.split('\n'))
        EXPECT_LE(line.size(), 77);
    // The equals sign is the escape character and has to be encoded, and so does a space at the
    // end of a line. The single LF of the input becomes CRLF.
    EXPECT_TRUE(encoded.contains("x=3Dy=20\r\n"));
    EXPECT_TRUE(encoded.endsWith("=C3=A4"));
}

// Python's email package reads the message as an independent MIME reader; it gives the line breaks of
// text parts back as LF.
TEST(MimeMessage, AnIndependentReaderFindsEveryPart)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The test fails rather than skips when there is no python3 on the path.
    ASSERT_FALSE(python.isEmpty());
    QTemporaryDir dir;
    TMimeMessage message;
    message.SetSubject(QStringLiteral("Prüfbericht"));
    // Text with an equals sign, umlauts and LF line ends. As the reader gives LF back, its length
    // and hash can be compared with this input directly.
    QByteArray page = "<html><body><h1>Kraft =</h1>";
    for (int i = 0; i < 40; ++i)
        page +=
            "<p>Zeile " + QByteArray::number(i) + " mit Umlaut \xC3\xA4 und einem langen Text dahinter</p>\n";
    page += "<img src=\"bild.png\"></body></html>";
    message.AddPart(QStringLiteral("text/html"), QStringLiteral("file:///pruef/seite.html"), page);
    QByteArray binary;
    // Runs through all 256 byte values, including zero, CR and LF, which a part that is not text
    // has to bring through unchanged.
    for (int i = 0; i < 1000; ++i)
        binary += char(i % 256);
    message.AddPart(QStringLiteral("image/png"), QStringLiteral("file:///pruef/bild.png"), binary);
    // Neither a type nor content: the part still has to appear, as application/octet-stream with
    // length 0.
    message.AddPart(QString(), QStringLiteral("file:///pruef/daten.bin"), QByteArray());
    const QString file = dir.filePath(QStringLiteral("seite.mht"));
    message.SaveToFile(file);

    // Prints one line for the message and one for each part; the closing True says that the parser
    // met no defects.
    const QString script = QStringLiteral(R"(
import email, email.policy, hashlib, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(m.get_content_type(), m['Subject'], m.defects == [])
for p in m.iter_parts():
    body = p.get_payload(decode=True)
    print(p.get_content_type(), p['Content-Location'], len(body), hashlib.md5(body).hexdigest(), p.defects == [])
)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, file});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    const auto md5 = [](const QByteArray &bytes) {
        // Lower case hex, the same form that hexdigest prints.
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    };
    // One line for the message and three for the parts. Stops here on any other number, before the
    // lines are read by index.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("multipart/related Prüfbericht True"));
    EXPECT_EQ(lines[1],
              QStringLiteral("text/html file:///pruef/seite.html %1 %2 True").arg(page.size()).arg(md5(page)))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("image/png file:///pruef/bild.png 1000 %1 True").arg(md5(binary)));
    EXPECT_EQ(
        lines[3],
        QStringLiteral("application/octet-stream file:///pruef/daten.bin 0 %1 True").arg(md5(QByteArray())));
}
