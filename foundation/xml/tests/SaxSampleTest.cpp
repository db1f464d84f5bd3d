#include "SaxSampleFormat.h"
#include "SaxTestFormat.h" // printing of documents

#include "foundation/xml/SaxError.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace SaxSample;

namespace {

QByteArray Write(TMessung &messung, const TSampleSax::TElements &filter = {})
{
    TBound<TSampleSax::TContentWriter> writer(messung, QStringLiteral("sample"));
    writer.ElementHandler().SetFilter(filter);
    QByteArray bytes;
    QBuffer target(&bytes);
    target.open(QIODevice::WriteOnly);
    writer.WriteDocument(target);
    return bytes;
}

TMessung Read(const QByteArray &bytes, const TSampleSax::TElements &filter = {})
{
    TMessung messung;
    TBound<TSampleSax::TContentReader> reader(messung, QStringLiteral("sample"));
    reader.ElementHandler().SetFilter(filter);
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    reader.ReadDocument(source);
    return messung;
}

QByteArray Update(TMessung &messung, const QByteArray &bytes, const TSampleSax::TElements &filter = {})
{
    TBound<TSampleSax::TContentUpdater> updater(messung, QStringLiteral("sample"));
    updater.ElementHandler().SetFilter(filter);
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer target(&result);
    target.open(QIODevice::WriteOnly);
    updater.UpdateDocument(source, target);
    return result;
}

TEST(SaxSample, NamesComeFromTheEnumerations)
{
    TMessung messung = MakeSample(1, 2);
    const QByteArray bytes = Write(messung);
    EXPECT_TRUE(bytes.contains("<Messung xmlns:xsi=")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<Kopf Aktiv=\"true\" Anzahl=\"3000000000\"></Kopf>"));
    EXPECT_TRUE(
        bytes.contains("<Reihe Schritt=\"0.25\" Anzahl=\"2\">Reihe 0\r    <Wert Kraft=\"-12.25\"></Wert>"));
    EXPECT_FALSE(bytes.contains("Text"));
}

// Reading the written document and writing it again, and updating it with the data it came from,
// give the same bytes.
TEST(SaxSample, RoundTripsAreExact)
{
    TMessung messung = MakeSample(3, 4);
    const QByteArray written = Write(messung);
    TMessung read = Read(written);
    ASSERT_EQ(read.reihen.size(), 3u);
    EXPECT_EQ(read.reihen[2]->werte.size(), 4u);
    EXPECT_EQ(read.anzahl, 3000000000u);
    EXPECT_EQ(Write(read), written);
    EXPECT_EQ(Update(read, written), written);
}

// Names are compared exactly; the null value and the text pseudo element have no XML name of their
// own, so elements named like them are unknown.
TEST(SaxSample, UnknownNamesAreSkipped)
{
    const TMessung read = Read("<Messung Name=\"m\"><kopf Aktiv=\"true\"/><Text>x</Text><None/>"
                               "<Reihe Anzahl=\"1\"><Text>lost</Text>kept</Reihe></Messung>");
    EXPECT_EQ(read.name, QStringLiteral("m"));
    EXPECT_FALSE(read.aktiv);
    ASSERT_EQ(read.reihen.size(), 1u);
    EXPECT_EQ(read.reihen[0]->anzahl, 1);
    EXPECT_EQ(read.reihen[0]->text, QString());
}

// Another format's document would read as an empty one, and its update would write the format's root
// beside the foreign one: the read refuses it, naming the root it found.
TEST(SaxSample, ForeignRootIsRefused)
{
    const struct
    {
        const char *document;
        const char *root;
    } cases[] = {{"<?xml version=\"1.0\"?><Other/>", "Other"},
                 {"<Kopf Aktiv=\"true\"/>", "Kopf"},
                 {"<messung Name=\"m\"/>", "messung"},
                 {"<Text>x</Text>", "Text"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        try {
            Read(c.document);
            ADD_FAILURE() << "read without error";
        } catch (const ESaxError &e) {
            EXPECT_EQ(e.code(), ESaxError::SaxForeignRoot);
            EXPECT_EQ(
                e.message(),
                QStringLiteral(
                    "Die Datei \"sample\" gehört nicht zu diesem Format: ihr Wurzelelement heißt \"%1\".")
                    .arg(QLatin1String(c.root)));
        }
    }
}

TEST(SaxSample, FilterLeavesElementsOutAndUpdatesPassThemOn)
{
    TMessung messung = MakeSample(2, 1);
    const QByteArray written = Write(messung);
    const TSampleSax::TElements rows{elemReihe};
    EXPECT_FALSE(Write(messung, rows).contains("<Reihe"));
    EXPECT_TRUE(Read(written, rows).reihen.empty());

    TMessung headOnly = Read(written, rows);
    headOnly.name = QStringLiteral("renamed");
    const QByteArray updated = Update(headOnly, written, rows);
    TMessung again = Read(updated);
    EXPECT_EQ(again.name, QStringLiteral("renamed"));
    ASSERT_EQ(again.reihen.size(), 2u); // the rows the program did not load stay in the file
    EXPECT_EQ(again.reihen[1]->text, QStringLiteral("Reihe 1"));
}

} // namespace
