/*
 * Checks the media kinds on their own first, then the provider that keeps them by name, and last
 * how sessions share a provider. The medium tests build a medium in memory or from a file, send it
 * through AsString, AsStream or SaveToFile, and compare content, sizes and error texts. The
 * provider tests hand each medium over as a unique_ptr, so afterwards it is reached through Find
 * or through the pointer that AddVar fills in. Names match there without regard to case, and links
 * count as references while media with content count as definitions. Two tests run threads against
 * the list and its lock.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/MimeMessage.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "testsupport/Caught.h"
#include "testsupport/FullDiskSave.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

// Returns the path of the new file. The QFile closes when the function returns, so the bytes are
// on disk before a caller opens the path. A failed open only records a test failure and the
// function still returns the path.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Rewinds first, so the result is the whole stream wherever its position stood.
QByteArray ReadAll(QIODevice &stream)
{
    stream.seek(0);
    return stream.readAll();
}

// Which visit each kind of medium reaches.
class TKindVisitor : public TMediaVisitor
{
public:
    void Visit(TLinkMedium &) override { Kind = "link"; }
    void Visit(TBinMedium &) override { Kind = "bin"; }
    void Visit(TTxtMedium &) override { Kind = "txt"; }
    void Visit(THtmlMedium &) override { Kind = "html"; }
    void Visit(TMhtMedium &) override { Kind = "mht"; }
    void Visit(TFileMedium &) override { Kind = "file"; }
    // Stays empty until a Visit runs, so a medium that reaches none of them fails the comparison
    // with its expected kind.
    QString Kind;
};

// Overrides the link visit alone and leaves the other kinds to TLinkVisitor, so the counter moves
// for links only.
class TCountLinks : public TLinkVisitor
{
public:
    void Visit(TLinkMedium &) override { ++Links; }
    int Links = 0;
};

} // namespace

// A rooted path or a URL is reduced to its last part, while a relative name keeps its folder:
// "img/Bild.png" stays whole. An empty name is refused by the constructor itself, so no medium
// without a name comes into being.
TEST(Medium, NamesAreCutToTheFileOnlyForAbsolutePaths)
{
    EXPECT_EQ(TTxtMedium(QStringLiteral("/tmp/out/Bild.png"), QString()).Name(), QStringLiteral("Bild.png"));
    EXPECT_EQ(TTxtMedium(QStringLiteral("http://host/a/b.css"), QString()).Name(), QStringLiteral("b.css"));
    EXPECT_EQ(TTxtMedium(QStringLiteral("img/Bild.png"), QString()).Name(), QStringLiteral("img/Bild.png"));
    const auto error = Caught<ERuleError>([] { TTxtMedium(QString(), QString()); });
    EXPECT_STREQ(error.what(), "Das Medium darf hier nicht unbenannt sein");
}

// Writes one text in four encodings, checks the first bytes, then loads the stream into a second
// medium and expects the same text and encoding back.
TEST(Medium, TextStreamStartsWithTheByteOrderMarkAndLoadsBack)
{
    const QString text = QStringLiteral("Größe: 5 µm");
    const struct
    {
        TTextEncoding Encoding;
        // The first six bytes of the stream. In UTF-16 these are a two byte mark and two
        // characters; in UTF-8 a three byte mark, "Gr" and only the first byte of "ö", as the
        // length 6 cuts the seventh byte off; in teAnsi there is no mark and six characters fit.
        // The explicit length also keeps the zero bytes, and the split literal keeps the "e" from
        // being read as part of the hex escape before it.
        QByteArray Start;
    } cases[] = {
        {teUtf16LE, QByteArray("\xFF\xFE"
                               "G\0r\0",
                               6)},
        {teUtf16BE, QByteArray("\xFE\xFF\0G\0r", 6)},
        {teUtf8, QByteArray("\xEF\xBB\xBFGr\xC3\xB6", 6)},
        {teAnsi, QByteArray("Gr\xF6\xDF"
                            "e:",
                            6)},
    };
    for (const auto &c : cases) {
        TTxtMedium medium(QStringLiteral("a.txt"), text, c.Encoding);
        const QByteArray bytes = ReadAll(*medium.AsStream());
        EXPECT_EQ(bytes.left(6), c.Start) << c.Encoding;

        // Built without naming an encoding, so the one it reports after loading is not handed to
        // it by the test. For teAnsi there is no mark in the bytes to go by.
        TTxtMedium loaded(QStringLiteral("b.txt"), QString());
        QBuffer buffer;
        // QBuffer takes new data only while it is closed, so setData has to come before open.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        loaded.LoadFromStream(buffer);
        EXPECT_EQ(loaded.Text(), text) << c.Encoding;
        EXPECT_EQ(loaded.Encoding(), c.Encoding) << c.Encoding;
        // Size counts characters, not bytes: the text has 11 in every encoding, although UTF-16
        // with its mark takes 24 bytes.
        EXPECT_EQ(loaded.Size(), text.size());
    }
}

TEST(Medium, BinaryAsBase64LinesOf76)
{
    QByteArray bytes;
    // The product passes 255 from i = 37 on and wraps, 259 becoming 3, so the data mixes low and
    // high byte values.
    for (int i = 0; i < 120; ++i)
        bytes += char(i * 7);
    TBinMedium medium(QStringLiteral("x.bin"), bytes);
    const QString text = medium.AsString();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // 120 bytes make 160 base64 characters, which are lines of 76, 76 and 8. A line break after
    // the last line would give a fourth, empty piece. The assertion also guards the index access
    // below.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(lines.join(QString()).toLatin1()), bytes);
    // The size is that of the raw bytes, not of the 160 characters of text.
    EXPECT_EQ(medium.Size(), 120);
}

// SaveToFile has to run before Clean in each block: it records the path in Stored, and that file
// is where the content comes from once Clean has dropped it.
TEST(Medium, CleanedContentIsReadAgainFromItsStoredFile)
{
    QTemporaryDir dir;
    TTxtMedium text(QStringLiteral("a.txt"), QStringLiteral("Kraft"), teUtf8);
    text.SaveToFile(dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(text.Stored(), dir.filePath(QStringLiteral("a.txt")));
    text.Clean();
    EXPECT_EQ(text.AsString(), QStringLiteral("Kraft"));

    TBinMedium binary(QStringLiteral("b.bin"), QByteArray("\x01\x02\x03", 3));
    binary.SaveToFile(dir.filePath(QStringLiteral("b.bin")));
    binary.Clean();
    EXPECT_EQ(binary.Binary(), QByteArray("\x01\x02\x03", 3));

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    TImgMedium picture(QStringLiteral("c.png"), image);
    picture.SaveToFile(dir.filePath(QStringLiteral("c.png")));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("c.png"))).size(), QSize(4, 3));
    picture.Clean();
    // Binary gives the encoded picture and not raw pixels, so it has to be decoded before a pixel
    // can be compared. PNG is lossless, which is why the red can be expected exactly.
    EXPECT_EQ(QImage::fromData(picture.Binary()).pixelColor(0, 0), QColor(Qt::red));
}

// A link starts with one reference and no definition. Asking it for content, as a string or as a
// stream, raises an error that carries the name of the medium.
TEST(Medium, ReferenceHasNoContent)
{
    TLinkMedium link(QStringLiteral("fehlt.png"), QStringLiteral("/html/body/img"));
    EXPECT_EQ(link.RefCount(), 1);
    EXPECT_EQ(link.DefCount(), 0);
    EXPECT_STREQ(Caught<ERuleError>([&] { link.AsString(); }).what(), "Medium \"fehlt.png\" nicht gefunden");
    EXPECT_STREQ(Caught<ERuleError>([&] { link.AsStream(); }).what(), "Medium \"fehlt.png\" nicht gefunden");
}

TEST(Medium, HtmlAndMhtPagesSaveTheirDocuments)
{
    QTemporaryDir dir;
    auto document = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(document->LoadXml("<html><body>Übersicht</body></html>"));
    THtmlMedium page(QStringLiteral("seite.html"), document, teUtf8);
    EXPECT_TRUE(page.IsHtml());
    EXPECT_TRUE(page.AsString().contains(QStringLiteral("<body>Übersicht</body>")));
    page.SaveToFile(dir.filePath(QStringLiteral("seite.html")));
    QFile saved(dir.filePath(QStringLiteral("seite.html")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The encoding mark comes before the XML declaration, so the file starts with three bytes that
    // are not markup.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_TRUE(bytes.contains("\xC3\x9C"
                               "bersicht"));
    // After the save the size of a page is the byte count of the file, mark included, unlike a
    // text medium, which counts characters.
    EXPECT_EQ(page.Size(), bytes.size());
    // SaveToFile does not create missing folders; it raises an error with the full path.
    const auto error =
        Caught<EZelError>([&] { page.SaveToFile(dir.filePath(QStringLiteral("fehlt/ordner/seite.html"))); });
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden")
                  .arg(dir.filePath(QStringLiteral("fehlt/ordner/seite.html"))));

    auto message = std::make_shared<TMimeMessage>();
    message->AddPart(QStringLiteral("text/html"), QStringLiteral("file:///seite.html"), "<p>x</p>");
    TMhtMedium archive(QStringLiteral("seite.mht"), message);
    EXPECT_TRUE(archive.AsString().startsWith(QStringLiteral("From: ")));
    archive.SaveToFile(dir.filePath(QStringLiteral("seite.mht")));
    EXPECT_EQ(archive.Size(), QFileInfo(dir.filePath(QStringLiteral("seite.mht"))).size());
}

// Every kind of medium that meets a full disk while it is saved reports it and leaves the old file as
// it was.
TEST(Medium, SavesOnAFullDiskKeepTheOldFile)
{
    QTemporaryDir sources;
    // The source lies in its own directory, apart from the target that is filled up, and stays
    // readable for the copy.
    const QString source = WriteFile(sources, QStringLiteral("quelle.css"), QByteArray(5000, 'q'));
    // Noise, which PNG cannot compress: a few kilobytes.
    QImage noise(40, 40, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same picture size, on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    auto document = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(document->LoadXml("<html><body>" + QByteArray(3000, 'h') + "</body></html>"));
    auto message = std::make_shared<TMimeMessage>();
    message->AddPart(QStringLiteral("text/html"), QStringLiteral("file:///seite.html"),
                     QByteArray(3000, 'm'));
    const struct
    {
        const char *Name;
        // Saves a freshly built medium to the given path, so no stored path is carried from one
        // call to the next. The captured objects are declared before the array and outlive it.
        std::function<void(const QString &)> Save;
    } cases[] = {
        {"text",
         [](const QString &path) {
             TTxtMedium(QStringLiteral("a.txt"), QString(3000, u't')).SaveToFile(path);
         }},
        {"binary",
         [](const QString &path) {
             TBinMedium(QStringLiteral("b.bin"), QByteArray(5000, 'b')).SaveToFile(path);
         }},
        {"picture",
         [&noise](const QString &path) { TImgMedium(QStringLiteral("c.png"), noise).SaveToFile(path); }},
        {"page",
         [&document](const QString &path) {
             THtmlMedium(QStringLiteral("d.html"), document, teUtf8).SaveToFile(path);
         }},
        {"archive",
         [&message](const QString &path) { TMhtMedium(QStringLiteral("e.mht"), message).SaveToFile(path); }},
        {"file",
         [&source](const QString &path) { TFileMedium(QStringLiteral("f.css"), source).SaveToFile(path); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new directory for each case, so the old file of one kind cannot be mistaken for that
        // of another.
        QTemporaryDir dir;
        ExpectFullDiskKeepsOldFile(dir.filePath(QStringLiteral("medium")), c.Save);
    }
}

// The extension decides how the content is read: a style sheet is decoded as text without its
// mark, a picture comes back as base64. Saving copies the bytes as they are.
TEST(Medium, FileMediumReadsByItsTypeAndCopiesOnSave)
{
    QTemporaryDir dir;
    const QString css = WriteFile(dir, QStringLiteral("stil.css"),
                                  "\xEF\xBB\xBF"
                                  "p { color: grün }");
    const QString html = WriteFile(dir, QStringLiteral("seite.HTM"), "<p/>");
    const QString png = WriteFile(dir, QStringLiteral("bild.png"), "\x89PNG");
    TFileMedium style(QStringLiteral("stil.css"), css);
    EXPECT_EQ(style.AsString(), QStringLiteral("p { color: grün }"));
    EXPECT_FALSE(style.IsHtml());
    EXPECT_TRUE(TFileMedium(QStringLiteral("seite.htm"), html).IsHtml());
    TFileMedium picture(QStringLiteral("bild.png"), png);
    // The four bytes 89 50 4E 47 give "iVBORw==": three bytes fill the first four characters, the
    // last one needs two padding signs.
    EXPECT_EQ(picture.AsString(), QStringLiteral("iVBORw=="));
    EXPECT_EQ(picture.Size(), 4);

    style.SaveToFile(dir.filePath(QStringLiteral("kopie.css")));
    // From here on the medium refers to the copy and no longer to the file it was built from.
    EXPECT_EQ(style.Stored(), dir.filePath(QStringLiteral("kopie.css")));
    QFile copy(dir.filePath(QStringLiteral("kopie.css")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The mark that AsString left out is still in the copy, so saving does not pass through the
    // decoded text.
    EXPECT_EQ(copy.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "p { color: gr\xC3\xBCn }"));

    const QString missing = dir.filePath(QStringLiteral("fehlt.png"));
    // The constructor already looks for the file, so a wrong path shows when the medium is made
    // and not when it is first read.
    EXPECT_EQ(QString::fromUtf8(Caught<EZelError>([&] { TFileMedium(QStringLiteral("x"), missing); }).what()),
              QStringLiteral("Die Mediumdatei \"%1\" kann nicht gefunden werden").arg(missing));
}

// Pictures arrive at the visit for binary media and PDF media at the one for text, as neither has
// a visit of its own in TKindVisitor. The null documents show that Accept works without any
// content.
TEST(Medium, VisitorsReachTheKindOfEachMedium)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("a.bin"), "1");
    std::vector<std::pair<std::unique_ptr<TMedium>, QString>> media;
    media.emplace_back(std::make_unique<TLinkMedium>(QStringLiteral("l"), QString()), QStringLiteral("link"));
    media.emplace_back(std::make_unique<TBinMedium>(QStringLiteral("b"), QByteArray()),
                       QStringLiteral("bin"));
    media.emplace_back(std::make_unique<TImgMedium>(QStringLiteral("i"), QImage()), QStringLiteral("bin"));
    media.emplace_back(std::make_unique<TTxtMedium>(QStringLiteral("t"), QString()), QStringLiteral("txt"));
    media.emplace_back(std::make_unique<TPdfMedium>(QStringLiteral("p"), nullptr), QStringLiteral("txt"));
    media.emplace_back(std::make_unique<THtmlMedium>(QStringLiteral("h"), nullptr, teUtf8),
                       QStringLiteral("html"));
    media.emplace_back(std::make_unique<TMhtMedium>(QStringLiteral("m"), nullptr), QStringLiteral("mht"));
    media.emplace_back(std::make_unique<TFileMedium>(QStringLiteral("f"), file), QStringLiteral("file"));
    TCountLinks links;
    for (auto &[medium, kind] : media) {
        // Made anew for each medium, so a kind left by the previous one cannot hide a visit that
        // did not happen. The link counter, in contrast, runs through all eight media.
        TKindVisitor visitor;
        medium->Accept(visitor);
        EXPECT_EQ(visitor.Kind, kind) << medium->Name().toStdString();
        medium->Accept(links);
    }
    EXPECT_EQ(links.Links, 1);
}

// Add and AddVar return true when the given medium goes into the list and false when it is only
// counted on one already there.
TEST(Provider, ReferencesAndDefinitionsOfOneName)
{
    TProvider provider;
    // Two references from the same node count on one link; the definition then takes their count.
    EXPECT_TRUE(
        provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("Logo.png"), QStringLiteral("/p/img"))));
    EXPECT_FALSE(
        provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("logo.PNG"), QStringLiteral("/p/img"))));
    ASSERT_EQ(provider.Count(), 1);
    EXPECT_EQ(provider.Find(QStringLiteral("LOGO.png"))->RefCount(), 2);
    // AddVar sets this to the medium that the list keeps, which need not be the one handed in:
    // below, the link is dropped and its pointer leads to the definition.
    TMedium *held = nullptr;
    EXPECT_TRUE(provider.AddVar(std::make_unique<TBinMedium>(QStringLiteral("logo.png"), "png"), held));
    EXPECT_EQ(provider.Find(QStringLiteral("logo.png")), held);
    EXPECT_EQ(dynamic_cast<TBinMedium *>(held)->Binary(), QByteArray("png"));
    // Both references came from the link that the definition replaced. The next link raises the
    // count to 3 without a new entry.
    EXPECT_EQ(held->RefCount(), 2);
    EXPECT_EQ(held->DefCount(), 1);

    // A reference after the definition is counted on the definition and dropped.
    TMedium *reference = nullptr;
    EXPECT_FALSE(provider.AddVar(
        std::make_unique<TLinkMedium>(QStringLiteral("logo.png"), QStringLiteral("/q")), reference));
    EXPECT_EQ(reference, held);
    EXPECT_EQ(held->RefCount(), 3);

    // References from different places form a chain that counts all of them.
    provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("x.css"), QStringLiteral("/a")));
    provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("x.css"), QStringLiteral("/b")));
    provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("x.css"), QStringLiteral("/c")));
    auto *chain = dynamic_cast<TLinkMedium *>(provider.Find(QStringLiteral("x.css")));
    // Stops before the path of the third link is read, as a shorter chain would mean following a
    // null pointer.
    ASSERT_TRUE(chain && chain->Link() && chain->Link()->Link());
    EXPECT_EQ(chain->Link()->Link()->Path(), QStringLiteral("/c"));
    // RefCount adds up the whole chain, while Count stays at 1 for the first link.
    EXPECT_EQ(chain->RefCount(), 3);
    EXPECT_EQ(chain->Count(), 1);
    // "logo.png" and "x.css": the links further down the chain take no entry of their own.
    EXPECT_EQ(provider.Count(), 2);
}

// Two media over the same path do not clash. The second is dropped and raises the definition count
// of the first to 2.
TEST(Provider, TheSameFileTwiceIsOneMediumWithTwoDefinitions)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("bild.png"), "\x89PNG");
    TProvider provider;
    EXPECT_TRUE(provider.Add(std::make_unique<TFileMedium>(QStringLiteral("bild.png"), file)));
    EXPECT_FALSE(provider.Add(std::make_unique<TFileMedium>(QStringLiteral("bild.png"), file)));
    EXPECT_EQ(provider.Count(), 1);
    EXPECT_EQ(provider.Find(QStringLiteral("bild.png"))->DefCount(), 2);
}

TEST(Provider, RedefinitionWithOtherContentIsAnError)
{
    QTemporaryDir dir;
    TProvider provider;
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("eins")));
    auto same = std::make_unique<TTxtMedium>(QStringLiteral("A.txt"), QStringLiteral("eins"));
    // Saved before it is handed over, so the duplicate brings a stored path along. The list drops
    // the duplicate but passes the path to the medium it keeps, as the check of Stored shows.
    same->SaveToFile(dir.filePath(QStringLiteral("a.txt")));
    EXPECT_FALSE(provider.Add(std::move(same)));
    EXPECT_EQ(provider.Find(QStringLiteral("a.txt"))->DefCount(), 2);
    EXPECT_EQ(provider.Find(QStringLiteral("a.txt"))->Stored(), dir.filePath(QStringLiteral("a.txt")));

    const auto error = Caught<EZelError>(
        [&] { provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("zwei"))); });
    EXPECT_STREQ(error.what(), "Der Name \"a.txt\" wurde für ein Medium schon verwendet");
    // The refused medium leaves the entry as it was.
    EXPECT_EQ(provider.Find(QStringLiteral("a.txt"))->AsString(), QStringLiteral("eins"));

    auto errorPage = std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("Fehler"));
    // The error flag lifts the rule against other content: the error page replaces the medium of
    // that name instead of raising, and the count stays at 1.
    errorPage->SetIsError(true);
    EXPECT_TRUE(provider.Add(std::move(errorPage)));
    EXPECT_EQ(provider.Find(QStringLiteral("a.txt"))->AsString(), QStringLiteral("Fehler"));
    EXPECT_EQ(provider.Count(), 1);
}

TEST(Provider, RemoveUnloadDeleteAndCounts)
{
    TProvider provider;
    provider.Add(std::make_unique<THtmlMedium>(QStringLiteral("b.html"), nullptr, teUtf8));
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("x")));
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("C.txt"), QStringLiteral("y")));
    EXPECT_EQ(provider.HtmlCount(), 1);
    QStringList names;
    for (const auto &medium : provider.GetMediaList())
        names << medium->Name();
    // The list is sorted without regard to case. By character code "C.txt" would come first, as
    // capitals precede small letters.
    EXPECT_EQ(names, QStringList({"a.txt", "b.html", "C.txt"}));

    // A null pointer counts as removed, while Unload hands null back for it.
    EXPECT_TRUE(provider.Remove(nullptr));
    // Has the name and content of an entry but is not in the list. Remove goes by the object
    // itself, so it returns false.
    TTxtMedium stranger(QStringLiteral("a.txt"), QStringLiteral("x"));
    EXPECT_FALSE(provider.Remove(&stranger));
    EXPECT_EQ(provider.Unload(nullptr), nullptr);
    // Unload takes the entry out and passes ownership to the caller, so the content can still be
    // read afterwards.
    std::unique_ptr<TMedium> unloaded = provider.Unload(provider.Find(QStringLiteral("c.TXT")));
    ASSERT_TRUE(unloaded);
    EXPECT_EQ(unloaded->AsString(), QStringLiteral("y"));
    EXPECT_TRUE(provider.Remove(provider.Find(QStringLiteral("b.html"))));
    EXPECT_FALSE(provider.Delete(QStringLiteral("b.html")));
    EXPECT_TRUE(provider.Delete(QStringLiteral("A.TXT")));
    EXPECT_EQ(provider.Count(), 0);
}

// Import goes on past a clash: the definition of "bild.png" replaces the outer link and takes its
// reference, "z.txt" is added, and only then the clash over "a.txt" is raised. The nested provider
// is empty afterwards even though the call threw.
TEST(Provider, ImportTakesAllMediaByTheRulesOfAdd)
{
    TProvider outer;
    TProvider nested;
    outer.Add(std::make_unique<TLinkMedium>(QStringLiteral("bild.png"), QStringLiteral("/outer")));
    outer.Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("eins")));
    nested.Add(std::make_unique<TBinMedium>(QStringLiteral("bild.png"), "png"));
    nested.Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("anders")));
    nested.Add(std::make_unique<TTxtMedium>(QStringLiteral("z.txt"), QStringLiteral("neu")));

    // The redefinition is raised after every other medium came over.
    EXPECT_STREQ(Caught<EZelError>([&] { outer.Import(nested); }).what(),
                 "Der Name \"a.txt\" wurde für ein Medium schon verwendet");
    EXPECT_EQ(nested.Count(), 0);
    EXPECT_EQ(outer.Count(), 3);
    EXPECT_EQ(outer.Find(QStringLiteral("bild.png"))->RefCount(), 1);
    // "cG5n" is base64 for the three bytes "png", which shows that the definition stands where the
    // link was.
    EXPECT_EQ(outer.Find(QStringLiteral("bild.png"))->AsString(), QStringLiteral("cG5n"));
    EXPECT_EQ(outer.Find(QStringLiteral("z.txt"))->AsString(), QStringLiteral("neu"));
}

TEST(Provider, ServedReaderOutlivesCleanAndDelete)
{
    TProvider provider;
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("Inhalt"), teUtf8));
    EXPECT_EQ(provider.Serve(QStringLiteral("fehlt.txt")), nullptr);
    std::unique_ptr<QIODevice> first = provider.Serve(QStringLiteral("a.txt"));
    std::unique_ptr<QIODevice> second = provider.Serve(QStringLiteral("A.txt"));
    // The two served readers count as accesses. The request for a missing name gave null and had
    // no medium to count on.
    EXPECT_EQ(provider.Find(QStringLiteral("a.txt"))->Access(), 2);
    // Reads the three bytes of the mark and one letter, so the first reader stands in the middle
    // of the text when the medium goes away. The second is untouched and later gives everything
    // from the start, so each reader has its own position.
    EXPECT_EQ(first->read(4), QByteArray("\xEF\xBB\xBFI"));
    provider.Find(QStringLiteral("a.txt"))->Clean();
    provider.Delete(QStringLiteral("a.txt"));
    EXPECT_EQ(first->readAll(), QByteArray("nhalt"));
    EXPECT_EQ(second->readAll(), QByteArray("\xEF\xBB\xBFInhalt"));
}

TEST(Provider, ServerThreadsServeWhileTheRunChangesTheList)
{
    QTemporaryDir dir;
    TProvider provider;
    auto kept = std::make_unique<TTxtMedium>(QStringLiteral("fest.txt"), QStringLiteral("bleibt"), teUtf8);
    // Has to be saved before the threads start: the loop below cleans this medium again and again,
    // and its content then comes from this file.
    kept->SaveToFile(dir.filePath(QStringLiteral("fest.txt")));
    provider.Add(std::move(kept));
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::atomic<int> served = 0;
    std::vector<std::thread> servers;
    for (int t = 0; t < 4; ++t)
        servers.emplace_back([&] {
            while (!stop) {
                if (std::unique_ptr<QIODevice> reader = provider.Serve(QStringLiteral("fest.txt"))) {
                    // Adds 1 for each reader whose bytes differ, as the comparison turns into 0 or
                    // 1.
                    wrong += reader->readAll() != QByteArray("\xEF\xBB\xBF"
                                                             "bleibt");
                    ++served;
                }
                // This name comes and goes with the loops below, so the search runs against an
                // entry that is being added or deleted. Null is a normal result here and is not
                // checked.
                provider.Serve(QStringLiteral("m7.txt"));
            }
        });
    // A growing list moves its entries while the servers search it.
    for (int pass = 0; pass < 5; ++pass) {
        for (int round = 0; round < 500; ++round) {
            provider.Add(
                std::make_unique<TTxtMedium>(QStringLiteral("m%1.txt").arg(round), QStringLiteral("x")));
            provider.Find(QStringLiteral("fest.txt"))->Clean();
        }
        // Empties the list again, so the next pass adds new entries instead of counting repeats on
        // old ones.
        for (int round = 0; round < 500; ++round)
            provider.Delete(QStringLiteral("m%1.txt").arg(round));
    }
    // Must come before the joins, as the servers loop until they see it.
    stop = true;
    for (std::thread &server : servers)
        server.join();
    EXPECT_EQ(wrong, 0);
    // Without a single served reader the zero in wrong would prove nothing.
    EXPECT_GT(served, 0);
}

// Every change of the list waits for a server thread that holds the lock.
TEST(Provider, ChangesWaitForTheLockOfAServer)
{
    const std::vector<std::pair<const char *, std::function<void(TProvider &)>>> changes = {
        {"Add",
         [](TProvider &p) { p.Add(std::make_unique<TTxtMedium>(QStringLiteral("neu.txt"), QString())); }},
        {"Delete", [](TProvider &p) { p.Delete(QStringLiteral("alt.txt")); }},
        {"Remove", [](TProvider &p) { p.Remove(p.GetMediaList().front().get()); }},
        {"Clear", [](TProvider &p) { p.Clear(); }},
        {"Import",
         [](TProvider &p) {
             TProvider other;
             other.Add(std::make_unique<TTxtMedium>(QStringLiteral("neu.txt"), QString()));
             p.Import(other);
         }},
    };
    for (const auto &[name, change] : changes) {
        TProvider provider;
        provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("alt.txt"), QStringLiteral("x")));
        // The two promises fix the order: locked tells the test that the server holds the lock,
        // release lets the server give it back.
        std::promise<void> locked;
        std::promise<void> release;
        std::thread server([&] {
            TProviderLock lock(provider);
            locked.set_value();
            release.get_future().wait();
        });
        locked.get_future().wait();
        // The async policy forces a thread of its own; a deferred call would not start until get
        // and would never report a timeout. The init capture is there because a structured binding
        // cannot be captured directly in C++17.
        std::future<void> done = std::async(std::launch::async, [&, &change = change] { change(provider); });
        // Still unfinished after 200 ms means that the change is waiting for the lock. A change
        // that took no lock would be ready by then.
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << name;
        // Has to come before get, or the change and the test would wait for each other without
        // end.
        release.set_value();
        done.get();
        server.join();
    }
}

TEST(Provider, SessionSharesItsProviderWithChildren)
{
    TSession outer;
    EXPECT_FALSE(outer.HasProvider());
    TSession sharing;
    // Called for its effect: the provider is made on first request, and AssignTo can only share
    // one that exists.
    outer.Provider();
    outer.AssignTo(sharing, {});
    EXPECT_EQ(sharing.Provider(), outer.Provider());

    TSession apart;
    // With inhNoProv the child starts without a provider and makes its own when asked.
    outer.AssignTo(apart, TInhTypes{inhNoProv});
    EXPECT_FALSE(apart.HasProvider());
    EXPECT_NE(apart.Provider(), outer.Provider());

    // Neither session has a provider at the time of AssignTo. The child makes one later, and
    // AssignFrom brings it back to the parent together with its medium.
    TSession fresh;
    TSession child;
    fresh.AssignTo(child, {});
    child.Provider()->Add(std::make_unique<TTxtMedium>(QStringLiteral("a.txt"), QStringLiteral("x")));
    fresh.AssignFrom(child);
    ASSERT_TRUE(fresh.HasProvider());
    EXPECT_EQ(fresh.Provider()->Count(), 1);
}
