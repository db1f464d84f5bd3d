#include "foundation/xml/XmlEntities.h"
#include "foundation/xml/XmlDom.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/resource.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

using TDocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Parsed as the project's readers parse: no entity substituted.
TDocPtr Parse(const QByteArray &text)
{
    return TDocPtr(xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                   xmlFreeDoc);
}

// Entity l1 is "lol"; each further level refers ten times to the one before; the root refers to the last
// once. Such nesting the parser refuses itself.
QByteArray NestedLaughs(int levels)
{
    QByteArray text = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l1 \"lol\">";
    for (int level = 2; level <= levels; ++level)
        text += "<!ENTITY l" + QByteArray::number(level) + " \"" +
                QByteArray("&l" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    return text + "]><r>&l" + QByteArray::number(levels) + ";</r>";
}

// One entity of size characters, referred to count times.
QByteArray Repeated(int size, int count)
{
    return "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(size, 'x') + "\">]><r>" +
           QByteArray("&a;").repeated(count) + "</r>";
}

// The largest resident size this process ever had, in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST(XmlEntities, ExpansionCountsWhatReferencesStandFor)
{
    const struct
    {
        const char *text;
        qint64 expansion;
    } cases[] = {
        {"<r>plain &amp; simple</r>", 0},
        {"<!DOCTYPE r [<!ENTITY a \"12345\">]><r>&a;&a;</r>", 10},
        // References in attribute values are expanded when the value is read.
        {"<!DOCTYPE r [<!ENTITY a \"12345\">]><r x=\"&a;\"><b y=\"-&a;-\"/></r>", 10},
        // A reference inside an entity counts each time the entity does.
        {"<!DOCTYPE r [<!ENTITY a \"xy\"><!ENTITY b \"&a;-&a;\">]><r>&b;&b;</r>", 10},
        // Markup counts as text.
        {"<!DOCTYPE r [<!ENTITY e \"<i a='x'>ab</i>c\">]><r>&e;</r>", 16},
        // An external entity is never read, so it stands for nothing.
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/hostname\">]><r>&x;</r>", 0},
        {"<!DOCTYPE r [<!ENTITY a \"unused\">]><r/>", 0},
    };
    for (const auto &c : cases) {
        const TDocPtr doc = Parse(c.text);
        ASSERT_TRUE(doc) << c.text;
        EXPECT_EQ(EntityExpansion(doc.get()), c.expansion) << c.text;
    }
    // 160 kilobytes that stand for two thousand million characters.
    EXPECT_EQ(EntityExpansion(Parse(Repeated(100'000, 20'000)).get()), 2'000'000'000LL);
}

TEST(XmlEntities, LimitIsAMillionOrFiveTimesTheSize)
{
    EXPECT_EQ(EntityExpansionLimit(0), 1'000'000);
    EXPECT_EQ(EntityExpansionLimit(200'000), 1'000'000);
    EXPECT_EQ(EntityExpansionLimit(1'000'000), 5'000'000);
    // Exactly at the limit a document is read; one reference more is refused.
    const QByteArray atLimit = Repeated(1000, 1000);
    EXPECT_EQ(EntityExpansionFault(Parse(atLimit).get(), atLimit.size()), QString());
    const QByteArray beyond = Repeated(1000, 1001);
    EXPECT_EQ(EntityExpansionFault(Parse(beyond).get(), beyond.size()),
              QStringLiteral("Die Entitäten des Dokuments stehen für mehr als 1000000 Zeichen"));
}

TEST(XmlEntities, DomDocumentRefusesLaughsQuicklyAndKeepsItsContent)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("lachen.xml"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Repeated(100'000, 20'000));
    file.close();

    auto document = NewDomDocument();
    document->LoadXml("<alt/>");
    const long peakBefore = PeakKilobytes();
    QElapsedTimer timer;
    timer.start();
    try {
        document->Load(fileName);
        FAIL() << "the document loaded";
    } catch (const EXmlDom &e) {
        EXPECT_TRUE(e.message().contains(fileName)) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("Entitäten"))) << qPrintable(e.message());
    }
    for (const QByteArray &text : {Repeated(20'000, 2'000), NestedLaughs(9)})
        EXPECT_THROW(document->LoadXml(text), EXmlDom);
    // Refused without expanding anything: generous bounds, the gigabytes the documents stand for are far
    // beyond either.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_LT(PeakKilobytes() - peakBefore, 200 * 1024);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(document->DocumentElement()->name)),
              QStringLiteral("alt"));

    // A document within the limit keeps its references.
    document->LoadXml(Repeated(5, 3));
    xmlChar *content = xmlNodeGetContent(document->DocumentElement());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(content)), QByteArray(15, 'x'));
    xmlFree(content);
}
