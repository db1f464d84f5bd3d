/*
 * Checks that merging a program's data into an existing XML document changes just what the data
 * says and keeps the rest. One procedure, TFormat::Content, runs against the handlers of a content
 * writer or of a content updater. The source documents come from the writer or are spelled out by
 * hand, and changing the TDoc before the updater's run plays the part of an edit. The content
 * procedure has to be set before a run starts. The SaxUpdater cases compare bytes in memory
 * buffers; the SaxUpdaterFile cases use files to see what success and failure leave on disk.
 */
#include "SaxTestFormat.h"

#include "foundation/xml/SaxContentWriter.h"
#include "foundation/xml/SaxError.h"
#include "foundation/xml/SaxUpdater.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SaxTest;

namespace {

// The byte order mark belongs to the constant, so the comparisons cover it as well as the
// declaration.
const QByteArray Head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// Gives the bytes a fresh document would have. The tests use them both as a source to update and
// as the expected result.
QByteArray Write(TDoc &doc)
{
    TSaxContentWriter writer(Names(), QString());
    TFormat format(doc, writer.ElementHandler(), writer.AttributeHandler(), writer.TextHandler());
    // The lambda refers to the local format, so format has to live until WriteDocument has
    // returned. The call only stores the procedure; WriteDocument runs it.
    writer.ElementHandler().SetContentHandler([&] { format.Content(); });
    QByteArray bytes;
    QBuffer target(&bytes);
    target.open(QIODevice::WriteOnly);
    writer.WriteDocument(target);
    return bytes;
}

// The updater keeps a reference to format, so the caller must keep format alive through the
// update. The filter is indexed by TElem, and a true entry marks elements to be taken from the
// source. An empty filter leaves all elements to the procedure.
void Prepare(TSaxContentUpdater &updater, TFormat &format, std::vector<bool> filter)
{
    updater.ElementHandler().SetContentHandler([&format] { format.Content(); });
    updater.ElementHandler().SetFilter(std::move(filter));
}

// Merges doc into source and returns the new document. The name test.xml belongs to no real file;
// it serves the messages about errors in the source.
QByteArray Update(TDoc &doc, const QByteArray &source, std::vector<bool> filter = {})
{
    TSaxContentUpdater updater(Names(), QStringLiteral("test.xml"));
    TFormat format(doc, updater.ElementHandler(), updater.AttributeHandler(), updater.TextHandler());
    Prepare(updater, format, std::move(filter));
    QBuffer in;
    in.setData(source);
    in.open(QIODevice::ReadOnly);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    updater.UpdateDocument(in, out);
    return bytes;
}

// The two items cover both branches of the sub element: a has an empty sub, which is not written,
// and b has one. Fields left at their defaults matter too, since flag appears as "false" while a
// small of 0 leaves no attribute.
TDoc Small()
{
    TDoc doc;
    doc.title = QStringLiteral("T");
    doc.big = 5;
    doc.items = {{QStringLiteral("a"), 1, QStringLiteral("one"), QString()},
                 {QStringLiteral("b"), 2, QStringLiteral("two"), QStringLiteral("deep")}};
    doc.note = QStringLiteral("end");
    return doc;
}

TEST(SaxUpdater, UpdatingWithTheWrittenDataReproducesTheDocument)
{
    TDoc doc = Small();
    doc.stamp = 45000.25;
    const QByteArray written = Write(doc);
    EXPECT_EQ(Update(doc, written), written);
}

// What the format does not know survives: an unknown element with its attributes, children and text
// inside a known one, an unknown attribute on a known element, an instruction beside the root.
TEST(SaxUpdater, KeepsWhatTheFormatDoesNotKnow)
{
    TDoc doc = Small();
    const QByteArray source = Head +
                              "<?app keep?><root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xsi:noNamespaceSchemaLocation=\"Own.xsd\">"
                              "<head extra=\"x&amp;y\" title=\"old\" big=\"5\"/>"
                              "<item name=\"a\" count=\"1\">one<custom id=\"7\"><inner>text "
                              "&lt;here&gt;</inner>tail</custom></item>"
                              "<unknown/>"
                              "<item name=\"b\" count=\"2\">two<sub>deep</sub></item><note>end</note></root>";
    // Of the known data only the title differs from the source. The new value takes the old one's
    // place between extra and big, while flag and vers, which the source lacks, are added at the
    // end. The schema location stays Own.xsd although doc says Test.xsd.
    doc.title = QStringLiteral("new");
    EXPECT_EQ(Update(doc, source),
              Head +
                  "<?app keep?><root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xsi:noNamespaceSchemaLocation=\"Own.xsd\">"
                  "\r  <head extra=\"x&amp;y\" title=\"new\" big=\"5\" flag=\"false\" vers=\"0.00.0\"></head>"
                  "\r  <item name=\"a\" count=\"1\">one\r    <custom id=\"7\">\r      <inner>text "
                  "&lt;here&gt;</inner>tail\r    </custom>\r  </item>"
                  "\r  <unknown></unknown>"
                  "\r  <item name=\"b\" count=\"2\">two\r    <sub>deep</sub>\r  </item>"
                  "\r  <note>end</note>\r</root>");
}

TEST(SaxUpdater, DropsWhatTheProgramNoLongerWritesAndInsertsWhatIsNew)
{
    TDoc doc = Small();
    const QByteArray source = Write(doc);
    doc.items.pop_back(); // the second item goes, with its sub element
    doc.note.clear();     // the note's condition is now false
    doc.items.push_back({QStringLiteral("c"), 0, QString(), QStringLiteral("new sub")});
    doc.title.clear(); // an attribute left out disappears
    doc.small = 3;     // a new one is appended
    // Item b is gone together with its sub element, and c stands in its place. The count of c is 0
    // and is therefore left out, as is its empty text. In the head, small comes last because the
    // source had no such attribute.
    EXPECT_EQ(Update(doc, source),
              Head + "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xsi:noNamespaceSchemaLocation=\"Test.xsd\">"
                     "\r  <head flag=\"false\" big=\"5\" vers=\"0.00.0\" small=\"3\"></head>"
                     "\r  <item name=\"a\" count=\"1\">one</item>"
                     "\r  <item name=\"c\">\r    <sub>new sub</sub>\r  </item>"
                     "\r</root>");
}

TEST(SaxUpdater, AttributesKeepTheirPlaces)
{
    TDoc doc = Small();
    // Removing title shifts the attributes behind it. Counted from 0, big stands at 4 in the
    // source and at 3 once title is gone; a replacement that still used 4 would overwrite c. The
    // unknown a, b and c mark the places so that such a slip shows.
    const QByteArray source =
        Head + "<root><head a=\"1\" title=\"T\" b=\"2\" flag=\"false\" big=\"4\" c=\"3\"/></root>";
    doc.items.clear();
    doc.note.clear();
    doc.title.clear(); // removed; the changed big still replaces the right attribute
    EXPECT_EQ(
        Update(doc, source),
        Head + "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:noNamespaceSchemaLocation=\"Test.xsd\">"
               "\r  <head a=\"1\" b=\"2\" flag=\"false\" big=\"5\" c=\"3\" vers=\"0.00.0\"></head>\r</root>");
}

TEST(SaxUpdater, FilteredElementsComeFromTheSourceUnchanged)
{
    TDoc doc = Small();
    const QByteArray source = Write(doc);
    doc.items[0].name = QStringLiteral("changed");
    doc.items.push_back({QStringLiteral("new"), 0, QString(), QString()});
    // One entry for each TElem value, eText being the last, so that any element can serve as an
    // index. Filtering eItem covers the sub elements inside the items as well.
    std::vector<bool> filter(eText + 1);
    filter[eItem] = true;
    const QByteArray updated = Update(doc, source, filter);
    EXPECT_EQ(updated, source); // neither the change nor the new item reach the file
}

// Known elements in another order than the procedure's are all kept and come out in the procedure's
// order; what stands between them stays before the element that followed it.
TEST(SaxUpdater, KeepsKnownElementsFoundInAnotherOrder)
{
    TDoc doc = Small();
    const QByteArray source = Head + "<root><note>end</note><item name=\"a\" count=\"1\">one<y/></item><x/>"
                                     "<head title=\"T\" big=\"5\" z=\"1\"/></root>";
    // The source holds only item a. Were b still in the data, it would be inserted as new and blur
    // what the test shows about order.
    doc.items.pop_back();
    // The source order is note, item, x, head and the procedure's is head, item, note. The unknown
    // x stood before head and moves to the front with it, while y stays inside its item.
    EXPECT_EQ(Update(doc, source),
              Head + "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xsi:noNamespaceSchemaLocation=\"Test.xsd\">"
                     "\r  <x></x>"
                     "\r  <head title=\"T\" big=\"5\" z=\"1\" flag=\"false\" vers=\"0.00.0\"></head>"
                     "\r  <item name=\"a\" count=\"1\">one\r    <y></y>\r  </item>"
                     "\r  <note>end</note>\r</root>");
}

TEST(SaxUpdater, ReportsFaultsOfTheSourceAndOfTheProcedure)
{
    TDoc doc = Small();
    try {
        Update(doc, "<root>\n<head>");
        FAIL() << "no exception";
    } catch (const ESaxError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Datei \"test.xml\" enthält in Zeile 2")))
            << e.message().toStdString();
    }
    const QByteArray written = Write(doc);
    // Now the source is well formed and the procedure itself raises. The outer message is then a
    // general one, and the text of the original exception has to be found in innerMessage.
    doc.throwAt = QStringLiteral("note");
    try {
        Update(doc, written);
        FAIL() << "no exception";
    } catch (const ESaxError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fehler in SAX"));
        EXPECT_EQ(e.innerMessage(), QStringLiteral("procedure failed"));
    }
}

// Each test gets its own fixture object and with it a fresh directory, which QTemporaryDir removes
// at the end. Files of one test therefore cannot show up in the directory listing of another.
class SaxUpdaterFile : public testing::Test
{
protected:
    QString Path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    // A failed assertion leaves only this function, not the calling test. The file is closed when
    // the function ends, so its bytes are on disk before an update reads them.
    static void Store(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // An unreadable file gives an empty array, which fails the comparison with a written document
    // instead of stopping the test here.
    static QByteArray Load(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void UpdateFile(TDoc &doc, const QString &source, const QString &target)
    {
        TSaxContentUpdater updater(Names(), source);
        TFormat format(doc, updater.ElementHandler(), updater.AttributeHandler(), updater.TextHandler());
        Prepare(updater, format, {});
        updater.UpdateFile(source, target);
    }

    QTemporaryDir m_dir;
};

TEST_F(SaxUpdaterFile, UpdatesAFileInPlace)
{
    TDoc doc = Small();
    const QString path = Path("doc.xml");
    Store(path, Write(doc));
    doc.note = QStringLiteral("changed");
    // Source and target are the same path, so the old content has to be read before the new one
    // replaces it.
    UpdateFile(doc, path, path);
    EXPECT_EQ(Load(path), Write(doc));
}

TEST_F(SaxUpdaterFile, AFailedUpdateLeavesTheOriginalUntouched)
{
    TDoc doc = Small();
    const QString path = Path("doc.xml");
    const QByteArray original = Write(doc);
    Store(path, original);
    doc.throwAt = QStringLiteral("note");
    EXPECT_THROW(UpdateFile(doc, path, path), ESaxError);
    EXPECT_EQ(Load(path), original);
    // The listing must show doc.xml alone: a failed update may not leave a partly written file
    // beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.xml")});

    const QString broken = Path("broken.xml");
    Store(broken, "<root>");
    const QString target = Path("target.xml");
    Store(target, original);
    // With throwAt cleared, the unclosed root is the one remaining cause of failure. This time
    // source and target differ, and the existing target has to keep its bytes.
    doc.throwAt.clear();
    EXPECT_THROW(UpdateFile(doc, broken, target), ESaxError);
    EXPECT_EQ(Load(target), original);
}

} // namespace
