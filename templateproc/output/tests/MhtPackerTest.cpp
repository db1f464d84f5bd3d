/*
 * Packs a small set of media into MHT archives with four packers and compares the parts found in
 * the saved file with the expected list. The fixture fills a provider with a page, what it refers
 * to, and media it does not mention; Packed runs a packer, saves the archive and has MimeParts
 * read it back from disk. Two packers go through a local server, which is given the provider
 * first; there the page and what it refers to have full URLs as their locations.
 */
#include "OutputTestSupport.h"
#include "templateproc/core/media/MimeMessage.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/output/Zep.MhtPacker.h"
#include "templateproc/output/Zep.Server.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray PngBytes("\x89PNG\r\n\x1A\n-Bild", 13);

std::shared_ptr<TXMLDOMDocument> Page(const QByteArray &xml)
{
    auto document = std::make_shared<TXMLDOMDocument>();
    EXPECT_TRUE(document->LoadXml(xml));
    return document;
}

// What a part of the archive says, in one line for comparing.
std::string Describe(const QJsonValue &part)
{
    // Type, encoding, charset and location are joined in this order; a missing value leaves its
    // place empty, as in "image/png|base64||logo.png" for a part without a charset.
    const QJsonObject p = part.toObject();
    return (p[QStringLiteral("type")].toString() + QLatin1Char('|') +
            p[QStringLiteral("encoding")].toString() + QLatin1Char('|') +
            p[QStringLiteral("charset")].toString() + QLatin1Char('|') +
            p[QStringLiteral("location")].toString())
        .toStdString();
}

std::vector<std::string> Described(const QJsonObject &message)
{
    std::vector<std::string> parts;
    for (const QJsonValue &part : message[QStringLiteral("parts")].toArray())
        parts.push_back(Describe(part));
    return parts;
}

class MhtPacking : public testing::Test
{
protected:
    MhtPacking()
    {
        auto page = std::make_unique<THtmlMedium>(
            QStringLiteral("seite.html"),
            Page("<html><body><p>Tür</p><img src=\"logo.png\"/><link rel=\"stylesheet\" href=\"stil.css\"/>"
                 "</body></html>"),
            teUtf8);
        // The tests hand the packers the page itself, so its address is kept before the provider
        // takes ownership; it stays valid as long as the provider keeps the page.
        target = page.get();
        provider->Add(std::move(page));
        provider->Add(std::make_unique<TBinMedium>(QStringLiteral("logo.png"), PngBytes));
        provider->Add(std::make_unique<TTxtMedium>(QStringLiteral("stil.css"),
                                                   QStringLiteral("p { color: red }"), teUtf8));
        provider->Add(
            std::make_unique<TLinkMedium>(QStringLiteral("fehlt.png"), QStringLiteral("/html/img")));
        provider->Add(
            std::make_unique<TMhtMedium>(QStringLiteral("alt.mht"), std::make_shared<TMimeMessage>()));
        // The two file media have their content on disk, and the page mentions neither, so they
        // tell apart a packer that takes the whole provider from one that follows the page.
        WriteFile(dir.filePath(QStringLiteral("foto.png")), PngBytes);
        WriteFile(dir.filePath(QStringLiteral("datei.css")), "h1 { margin: 0 }\n");
        provider->Add(std::make_unique<TFileMedium>(QStringLiteral("foto.png"),
                                                    dir.filePath(QStringLiteral("foto.png"))));
        provider->Add(std::make_unique<TFileMedium>(QStringLiteral("datei.css"),
                                                    dir.filePath(QStringLiteral("datei.css"))));
    }

    // The archive is read back by a separate program and not by the packer's own code, so a
    // mistake in writing cannot cancel itself out in reading.
    QJsonObject Packed(TMhtPacker &packer)
    {
        packer.Execute();
        const QString file = dir.filePath(QStringLiteral("archiv.mht"));
        packer.SaveToFile(file);
        return MimeParts(file);
    }

    // Members are destroyed in reverse order: the provider with its file media goes before the
    // folder their files lie in.
    QTemporaryDir dir;
    std::shared_ptr<TProvider> provider = std::make_shared<TProvider>();
    TMedium *target = nullptr;
};

TEST_F(MhtPacking, WithoutAServerEachMediumIsAPartNamedByItsMedium)
{
    TMhtPackerPro packer(provider, *target);
    const QJsonObject message = Packed(packer);
    EXPECT_EQ(message[QStringLiteral("type")].toString().toStdString(), "multipart/related");
    // The page first, then the provider's media in name order; the reference and the archive are left out,
    // files are packed by their type.
    EXPECT_EQ(Described(message), (std::vector<std::string>{
                                      "text/html|8bit|utf-8|seite.html",
                                      "text/css|8bit|utf-8|datei.css",
                                      "image/png|base64||foto.png",
                                      "image/png|base64||logo.png",
                                      "text/css|8bit|utf-8|stil.css",
                                  }));
    const QJsonArray parts = message[QStringLiteral("parts")].toArray();
    EXPECT_TRUE(parts[0][QStringLiteral("text")].toString().contains(QStringLiteral("<p>Tür</p>")));
    // Python's reader gives line breaks as "\n".
    EXPECT_EQ(parts[1][QStringLiteral("text")].toString().toStdString(), "h1 { margin: 0 }\n");
    // Both pictures have the same 13 bytes, among them a CR LF pair and a single LF, which come
    // back unchanged only if no text conversion touches them.
    EXPECT_EQ(parts[2][QStringLiteral("hex")].toString().toLatin1(), PngBytes.toHex());
    EXPECT_EQ(parts[3][QStringLiteral("hex")].toString().toLatin1(), PngBytes.toHex());
}

TEST_F(MhtPacking, AnHtmlTextIsTheOnlyPart)
{
    TMhtPackerHtml packer(QStringLiteral("<html><body>Größe</body></html>"));
    const QJsonObject message = Packed(packer);
    // This packer is given no provider, so none of the fixture's media may appear. Another count
    // ends the test before the text of part 0 is looked at.
    ASSERT_EQ(Described(message).size(), 1u);
    EXPECT_EQ(message[QStringLiteral("parts")][0][QStringLiteral("text")].toString().toStdString(),
              "<html><body>Größe</body></html>");
}

TEST_F(MhtPacking, FromTheServerThePageComesWithWhatItRefersTo)
{
    TServer server(false);
    server.SetData(provider, {});
    const std::string url = server.URL().toStdString();
    TMhtPackerUrl packer(server, *target);
    EXPECT_EQ(packer.Url().toStdString(), url + "seite.html");
    const QJsonObject message = Packed(packer);
    // The provider holds foto.png and datei.css too, but the page does not refer to them, so they
    // are missing here.
    EXPECT_EQ(Described(message), (std::vector<std::string>{
                                      "text/html|quoted-printable|utf-8|" + url + "seite.html",
                                      "image/png|base64||" + url + "logo.png",
                                      "text/css|quoted-printable|utf-8|" + url + "stil.css",
                                  }));
    EXPECT_TRUE(message[QStringLiteral("parts")][0][QStringLiteral("text")].toString().contains(
        QStringLiteral("<p>Tür</p>")));
}

TEST_F(MhtPacking, WithAServerEveryFurtherPageIsARelatedPart)
{
    provider->Add(std::make_unique<THtmlMedium>(QStringLiteral("anhang.html"),
                                                Page("<html><body>Anhang</body></html>"), teUtf8));
    TServer server(false);
    server.SetData(provider, {});
    const std::string url = server.URL().toStdString();
    TMhtPackerSrv packer(provider, server, *target);
    const QJsonObject message = Packed(packer);
    // The page does not link to anhang.html, so it follows last and under its bare name, while
    // foto.png and datei.css stay out although the provider holds them.
    EXPECT_EQ(Described(message), (std::vector<std::string>{
                                      "text/html|quoted-printable|utf-8|" + url + "seite.html",
                                      "image/png|base64||" + url + "logo.png",
                                      "text/css|quoted-printable|utf-8|" + url + "stil.css",
                                      "text/html|quoted-printable|utf-8|anhang.html",
                                  }));
}

} // namespace
