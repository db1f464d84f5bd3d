/*
 * Drives the converter through its public interface: option texts, whole conversions, statistics
 * and the trace list. Options are set before a conversion and stay until they are set again, so
 * many tests reuse one converter and show that a new option text replaces the old set. Results are
 * compared as complete XHTML, and where the text does not tell enough, through the body element
 * that remains after the conversion.
 */
#include "templateproc/markdown/Md.Markdown.h"

#include "templateproc/markdown/Md.Element.h"

#include <gtest/gtest.h>

using namespace Markdown;

TEST(MarkdownOptionsTest, OptionTexts)
{
    struct TCase
    {
        QString text;
        TMdOptions options;
    };
    // Comma, blank and plus all separate names. One converter runs through the list, so the empty
    // text, which follows a case with two options, also proves that setting replaces the set and
    // does not add to it.
    const std::vector<TCase> cases = {
        {"NoTrimEmpty, TrimFormat", TMdOptions{moNoTrimEmpty, moTrimFormat}},
        {"NoTrimEmpty -TrimFormat", TMdOptions{moNoTrimEmpty}},
        {"AddHtmlNs+OmitXmlDecl", TMdOptions{moAddHtmlNs, moOmitXmlDecl}},
        {"", TMdOptions{}},
        {"MdInBlockHTML NoUnderscore NoTrimText NoTrimLine NoTrimElement",
         TMdOptions{moMdInBlockHTML, moNoUnderscore, moNoTrimText, moNoTrimLine, moNoTrimElement}},
    };
    TMarkdown converter;
    EXPECT_EQ(converter.Options(), TMdOptions{}) << "empty after construction";
    for (const TCase &test : cases) {
        converter.SetOptions(test.text);
        EXPECT_EQ(converter.Options(), test.options) << qPrintable(test.text);
    }
    // Names are matched exactly, and one unknown name is enough to refuse a text whose other names
    // are valid.
    EXPECT_THROW(converter.SetOptions(QStringLiteral("notrimempty")), EEnumError) << "letter case counts";
    EXPECT_THROW(converter.SetOptions(QStringLiteral("NoTrimEmpty Unknown")), EEnumError);
}

TEST(MarkdownOptionsTest, ElementClassSwitchFollowsTheOption)
{
    TMarkdown converter;
    converter.SetOptions(QStringLiteral("AddElementClass"));
    // The switch lives outside the converter object, so setting options on a converter changes
    // state that other code can read.
    EXPECT_TRUE(ElementClassEnabled);
    converter.SetOptionSet(TMdOptions{moTrimFormat});
    EXPECT_FALSE(ElementClassEnabled);
}

namespace {

// The converter writes a line end as a carriage return reference plus a newline. Reducing that to
// the newline lets the expected texts use plain line ends. The parameter is a copy, because
// replace changes the string in place.
QString Readable(QString xhtml)
{
    return xhtml.replace(QStringLiteral("&#13;\n"), QStringLiteral("\n"));
}

} // namespace

TEST(MarkdownTransformTest, EmptySourceInTheNamespaceCallersSet)
{
    TMarkdown converter;
    // Without OmitXmlDecl the declaration is written too. The later option text names neither the
    // namespace nor anything else, so both the declaration and the namespace are gone from the
    // second result.
    converter.SetOptionSet(TMdOptions{moAddHtmlNs});
    EXPECT_EQ(converter.Transform(QString()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<body xmlns=\"http://www.w3.org/1999/xhtml\"></body>"));
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    EXPECT_EQ(converter.Transform(QString()), QStringLiteral("<body></body>"));
    // An empty source still leaves a body element, with no children, instead of a null pointer.
    ASSERT_TRUE(converter.Body());
    EXPECT_EQ(converter.Body()->ChildCount(), 0);
}

TEST(MarkdownTransformTest, OptionsSwitchThePasses)
{
    struct TCase
    {
        const char *options;
        QString markdown;
        QString xhtml;
    };
    const std::vector<TCase> cases = {
        {"", "a\n\nb", "<body><p>a</p><p>b</p></body>"},
        {"TrimFormat", "a\n\nb", "<body>\n  <p>a</p>\n  <p>b</p>\n</body>"},
        {"NoTrimElement", "a", "<body><p>a</p></body>"},
        {"", "a", "<body>a</body>"},
        {"AddElementClass", "* x", "<body><ul><li class=\"asterisk\"><p>x</p></li></ul></body>"},
        {"", "* x", "<body><ul><li><p>x</p></li></ul></body>"},
        // "-" skips only the name it stands before; it takes nothing out of the set.
        {"AddElementClass -AddElementClass", "* x",
         "<body><ul><li class=\"asterisk\"><p>x</p></li></ul></body>"},
    };
    TMarkdown converter;
    for (const TCase &test : cases) {
        // The prefix keeps the XML declaration out of the expected texts. A case without options
        // of its own ends in a blank, which the option reader accepts.
        converter.SetOptions(QStringLiteral("OmitXmlDecl ") + QLatin1String(test.options));
        EXPECT_EQ(Readable(converter.Transform(test.markdown)), test.xhtml)
            << test.options << " " << qPrintable(test.markdown);
    }
    // Text merging is checked on the tree: with NoTrimText the first child of the body holds
    // several pieces for "ab -- cd", and without it a single one.
    converter.SetOptions(QStringLiteral("OmitXmlDecl NoTrimText"));
    converter.Transform(QStringLiteral("ab -- cd"));
    ASSERT_TRUE(converter.Body()->FirstChild());
    EXPECT_GT(converter.Body()->FirstChild()->ChildCount(), 1)
        << "without text merging the pieces stay apart";
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    converter.Transform(QStringLiteral("ab -- cd"));
    EXPECT_EQ(converter.Body()->FirstChild()->ChildCount(), 1);
}

TEST(MarkdownTransformTest, ElementClassesStayOnUntilTheOptionIsCleared)
{
    TMarkdown converter;
    converter.SetOptions(QStringLiteral("OmitXmlDecl AddElementClass"));
    // Run twice to show that a conversion does not switch the element classes off for the next
    // one.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(converter.Transform(QStringLiteral("# T")),
                  QStringLiteral("<body><h1 class=\"atx\">T</h1></body>"));
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    EXPECT_EQ(converter.Transform(QStringLiteral("# T")), QStringLiteral("<body><h1>T</h1></body>"));
}

TEST(MarkdownTransformTest, PrecedenceByTheFirstCharacter)
{
    struct TCase
    {
        const char *name;
        QString markdown;
        QString xhtml;
    };
    // In "x - - -" the line starts with a letter, so the dashes do not make a rule. The two dashes
    // with blanks on both sides become en dashes; the last one, with nothing behind it, stays as
    // it is.
    const std::vector<TCase> cases = {
        {"'*[' starts an abbreviation definition", "*[A]: B\n\nuse *[A]",
         "<body><p>use <abbr title=\"B\">A</abbr></p></body>"},
        {"'[[' with a colon defines a macro", "[[m]]:\n    M\n\n[[m]]", "<body>M</body>"},
        {"'[x]:' defines a link", "[x]: u\n\n[y][x]", "<body><p><a href=\"u\">y</a></p></body>"},
        // A definition is a child of the body too, so the paragraph beside it keeps its "p".
        {"a letter is always a paragraph line", "x - - -", "<body>x \u2013 \u2013 -</body>"},
    };
    TMarkdown converter;
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    for (const TCase &test : cases)
        EXPECT_EQ(converter.Transform(test.markdown), test.xhtml) << test.name;
}

TEST(MarkdownTransformTest, StatisticsCountDetectionsAndElements)
{
    TMarkdown converter;
    EXPECT_GT(converter.Statistics.CreateTime, 0u);
    // Kept as a copy, since the comparison after Clear needs the value from before.
    const std::uint32_t created = converter.Statistics.CreateTime;
    converter.Transform(QStringLiteral("# Head\n\nSome *text* with [a](b) and more.\n\n- one\n- two\n"));
    // A reference, so the checks after Clear see the cleared counters and not an old copy.
    const TStatistics &statistics = converter.Statistics;
    EXPECT_GT(statistics.SeekCount, 0u);
    EXPECT_GT(statistics.MissCount, 0u);
    EXPECT_LE(statistics.MissCount, statistics.SeekCount);
    // A lower bound, as are the other counts here; the exact number of elements is not fixed by
    // this test.
    EXPECT_GE(statistics.ElementCount, 8u);
    EXPECT_GE(statistics.AllTime, statistics.PassTime);
    converter.Clear();
    EXPECT_EQ(statistics.SeekCount, 0u);
    EXPECT_EQ(statistics.ElementCount, 0u);
    EXPECT_EQ(statistics.CreateTime, created) << "kept by Clear";
}

TEST(MarkdownTransformTest, TraceListGetsTheGeneratorRuns)
{
    TMarkdown converter;
    QStringList trace;
    converter.SetTrace(&trace);
    converter.Transform(QStringLiteral("a"));
    ASSERT_FALSE(trace.isEmpty());
    EXPECT_EQ(trace.first(), QStringLiteral("[1] TBodyGenerator Begin"));
    // The comparison covers the whole line, including the four blanks that mark one level below
    // the body. Both generators begin at 1 because a paragraph has no marker to step over.
    EXPECT_TRUE(trace.contains(QStringLiteral("    [1] TParagrahGenerator Begin")))
        << qPrintable(trace.join('\n'));
    // A copy taken before the second run. If the converter appended to the list, it would be twice
    // as long and differ from this copy.
    const QStringList traced = trace;
    converter.Transform(QStringLiteral("a"));
    EXPECT_EQ(trace, traced) << "each transformation starts a fresh list";
    // Null detaches the list. The converter writes through the pointer it was given, so a list has
    // to stay alive as long as it is set.
    converter.SetTrace(nullptr);
    converter.Transform(QStringLiteral("b"));
    EXPECT_EQ(trace, traced) << "an unset list is neither cleared nor written";
}
