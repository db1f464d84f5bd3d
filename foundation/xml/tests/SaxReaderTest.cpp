#include "foundation/xml/SaxReader.h"
#include "foundation/base/Exceptions.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Writes every event as one line, so that a test compares the whole sequence at once.
class TRecorder : public TVBSAXContentHandler
{
public:
    QStringList events;
    QString throwAt; // element whose start throws

    void startDocument() override { events << QStringLiteral("start-doc"); }
    void endDocument() override { events << QStringLiteral("end-doc"); }
    void startElement(const QString &qName, const TSAXAttributes &attributes) override
    {
        if (qName == throwAt)
            throw Exception(QStringLiteral("boom"));
        QString line = QStringLiteral("<") + qName;
        for (int i = 0; i < attributes.length(); ++i)
            line += QStringLiteral(" %1=[%2]").arg(attributes.getQName(i), attributes.getValue(i));
        events << line;
    }
    void endElement(const QString &qName) override { events << QStringLiteral("/") + qName; }
    void characters(const QString &chars) override
    {
        if (!events.isEmpty() && events.last().startsWith(QLatin1Char('"')))
            events.last().insert(events.last().size() - 1, chars); // pieces of one text are joined
        else
            events << QLatin1Char('"') + chars + QLatin1Char('"');
    }
    void processingInstruction(const QString &target, const QString &data) override
    {
        events << QStringLiteral("?%1 %2").arg(target, data);
    }
};

class TFaults : public TVBSAXErrorHandler
{
public:
    std::vector<TSAXParseError> errors, fatals;
    void error(const TSAXParseError &fault) override { errors.push_back(fault); }
    void fatalError(const TSAXParseError &fault) override { fatals.push_back(fault); }
};

struct TParsed
{
    bool ok;
    QStringList events;
    TFaults faults;
};

TParsed Parse(const QByteArray &document)
{
    TParsed result;
    TRecorder recorder;
    TSAXReader reader(recorder, result.faults);
    result.ok = reader.parse(document);
    result.events = recorder.events;
    return result;
}

TEST(SaxReader, ReportsElementsAttributesTextAndInstructionsInOrder)
{
    const TParsed parsed = Parse("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<r xmlns:x=\"urn:x\" z=\"1\" a=\"&amp;&lt;&#38;&#x41;\" x:q=\"\tt\">"
                                 "<?pi some data?>a&amp;b<![CDATA[<c>]]><e/>&#xE4;</r>");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.events,
              (QStringList{QStringLiteral("start-doc"),
                           QStringLiteral("<r xmlns:x=[urn:x] z=[1] a=[&<&A] x:q=[ t]"),
                           QStringLiteral("?pi some data"), QStringLiteral("\"a&b<c>\""),
                           QStringLiteral("<e"), QStringLiteral("/e"), QString::fromUtf8("\"ä\""),
                           QStringLiteral("/r"), QStringLiteral("end-doc")}));
}

TEST(SaxReader, ReportsSyntaxErrorsWithLineAndColumn)
{
    const TParsed parsed = Parse("<r>\n<a>\n<b></a>\n</r>");
    EXPECT_FALSE(parsed.ok);
    ASSERT_EQ(parsed.faults.fatals.size(), 1u);
    EXPECT_EQ(parsed.faults.fatals[0].line, 3);
    EXPECT_EQ(parsed.faults.fatals[0].column, 8);
    EXPECT_FALSE(parsed.faults.fatals[0].message.isEmpty());
    EXPECT_FALSE(parsed.events.contains(QStringLiteral("end-doc")));
}

TEST(SaxReader, RefusesBrokenAndIncompleteDocuments)
{
    const QByteArray broken[] = {"",
                                 "<r>",
                                 "<r></r><s></s>",
                                 "<r a=\"1\" a=\"2\"></r>",
                                 "<r>&undefined;</r>",
                                 "<r>\x01</r>",
                                 "<r>\xC3</r>",
                                 "text",
                                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r>a") +
                                     QByteArray(4, '\0') + "b</r>"};
    for (const QByteArray &document : broken) {
        const TParsed parsed = Parse(document);
        EXPECT_FALSE(parsed.ok) << document.constData();
        EXPECT_FALSE(parsed.faults.fatals.empty()) << document.constData();
    }
}

// Entities can only be declared in a document type declaration; refusing it keeps out outside files,
// the network and exponential entity expansion alike.
TEST(SaxReader, RefusesDocumentTypeDeclarations)
{
    const QByteArray hostile[] = {
        "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;</r>",
        "<!DOCTYPE r PUBLIC \"-//x//y\" \"http://example.invalid/r.dtd\"><r/>",
    };
    for (const QByteArray &document : hostile) {
        const TParsed parsed = Parse(document);
        EXPECT_FALSE(parsed.ok) << document.constData();
        ASSERT_EQ(parsed.faults.fatals.size(), 1u) << document.constData();
        EXPECT_TRUE(parsed.faults.fatals[0].message.contains(QStringLiteral("DOCTYPE")));
        EXPECT_FALSE(parsed.events.join(QString()).contains(QStringLiteral("root:"))) << document.constData();
        EXPECT_FALSE(parsed.events.contains(QStringLiteral("<r")));
    }
}

TEST(SaxReader, RaisesAHandlersExceptionAfterStoppingTheParse)
{
    TRecorder recorder;
    recorder.throwAt = QStringLiteral("b");
    TFaults faults;
    TSAXReader reader(recorder, faults);
    try {
        reader.parse(QByteArray("<r><a/><b/><c/></r>"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("boom"));
    }
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("start-doc"), QStringLiteral("<r"),
                                            QStringLiteral("<a"), QStringLiteral("/a")}));
    EXPECT_TRUE(faults.fatals.empty());
    // The reader is ready for the next document.
    recorder.throwAt.clear();
    recorder.events.clear();
    EXPECT_TRUE(reader.parse(QByteArray("<r/>")));
    EXPECT_EQ(recorder.events.size(), 4);
}

// A document far larger than one read chunk, with a multi-byte character on every chunk border.
TEST(SaxReader, StreamsLargeDocumentsFromADevice)
{
    QByteArray document = "<r>";
    const int count = 50000;
    for (int i = 0; i < count; ++i)
        document += "<e n=\"" + QByteArray::number(i) + "\">\xC3\xA4\xE2\x82\xAC</e>";
    document += "</r>";
    QBuffer source(&document);
    source.open(QIODevice::ReadOnly);
    TRecorder recorder;
    TFaults faults;
    TSAXReader reader(recorder, faults);
    ASSERT_TRUE(reader.parse(source));
    ASSERT_EQ(recorder.events.size(), 2 + 2 + 3 * count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(recorder.events[2 + 3 * i + 1], QString::fromUtf8("\"ä€\"")) << i;
}

// Names and blank runs come again and again in a document. Hundreds of different names, repeated,
// with and without a prefix, and blank runs of one length made of different blanks must each come
// out as the document has them.
TEST(SaxReader, ReportsEveryNameAndBlankRunAsWritten)
{
    const char *const blanks[] = {"\n  ", "\t  ", "  \n", " \t ", "   "};
    QByteArray document = "<r xmlns:x=\"urn:x\">";
    QStringList expected{QStringLiteral("start-doc"), QStringLiteral("<r xmlns:x=[urn:x]")};
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 600; ++i) {
            const QByteArray name = (i % 3 == 0 ? "x:e" : "e") + QByteArray::number(i);
            const QByteArray attribute = (i % 4 == 0 ? "x:a" : "a") + QByteArray::number(i % 7);
            const QByteArray value = "v" + QByteArray::number(pass * 1000 + i);
            document += blanks[i % 5] + ("<" + name + " " + attribute + "=\"" + value + "\"/>");
            expected << QLatin1Char('"') + QLatin1String(blanks[i % 5]) + QLatin1Char('"')
                     << QStringLiteral("<%1 %2=[%3]").arg(name, attribute, value)
                     << QStringLiteral("/") + name;
        }
    document += "</r>";
    expected << QStringLiteral("/r") << QStringLiteral("end-doc");
    const TParsed parsed = Parse(document);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.events, expected);
}

// The reader refills one attribute list element after element; a handler that keeps the list it was
// given must keep what it saw, whatever the following elements carry.
class TAttributeKeeper : public TVBSAXContentHandler
{
public:
    std::vector<TSAXAttributes> kept;
    void startElement(const QString &, const TSAXAttributes &attributes) override
    {
        kept.push_back(attributes);
    }
};

TEST(SaxReader, AttributesAHandlerKeepsStayAsTheElementHadThem)
{
    struct TCase
    {
        const char *element;
        QStringList expected; // name=value pairs
    };
    const std::vector<TCase> cases = {
        {"<e a=\"longer value\" b=\"2\"/>", {"a=longer value", "b=2"}},
        {"<e a=\"x\"/>", {"a=x"}}, // fewer and shorter: no rest of the last
        {"<e a=\"z\xC3\xA4hl\" b=\"&amp;&#38;\" c=\"3\"/>",
         {"a=zähl", "b=&&", "c=3"}}, // not ASCII, references
        {"<e xmlns:q=\"urn:q\" q:a=\"ns\"/>", {"xmlns:q=urn:q", "q:a=ns"}},
        {"<e/>", {}},
        {"<e a=\"again\"/>", {"a=again"}},
    };
    QByteArray document = "<r>";
    for (const TCase &c : cases)
        document += c.element;
    document += "</r>";
    TAttributeKeeper keeper;
    TFaults faults;
    TSAXReader reader(keeper, faults);
    ASSERT_TRUE(reader.parse(document));
    ASSERT_EQ(keeper.kept.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TSAXAttributes &attributes = keeper.kept[i + 1];
        QStringList seen;
        for (int a = 0; a < attributes.length(); ++a)
            seen << attributes.getQName(a) + QLatin1Char('=') + attributes.getValue(a);
        EXPECT_EQ(seen, cases[i].expected) << cases[i].element;
    }
}

} // namespace
