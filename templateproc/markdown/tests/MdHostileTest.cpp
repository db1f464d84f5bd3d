#include "templateproc/markdown/Md.Depth.h"
#include "templateproc/markdown/Md.Markdown.h"
#include "templateproc/markdown/tests/MdHeapPeak.h"

#include "foundation/registry/tests/QtPrinters.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <initializer_list>

namespace {

using namespace Markdown;

QString Repeated(const QString &Unit, int Count)
{
    QString text;
    text.reserve(Unit.size() * Count);
    for (int index = 0; index < Count; ++index)
        text += Unit;
    return text;
}

// What one conversion cost: its time, the elements and generator tries it took, the most heap it held.
struct TCost
{
    double Seconds = 0;
    std::uint32_t Elements = 0;
    std::uint32_t Seeks = 0;
    std::size_t HeapPeak = 0;
    QString Xhtml;
};

TCost Convert(const QString &Text)
{
    TMarkdown converter;
    converter.SetOptions(QStringLiteral("OmitXmlDecl"));
    TCost cost;
    QElapsedTimer timer;
    timer.start();
    {
        const THeapPeak heap;
        cost.Xhtml = converter.Transform(Text);
        cost.HeapPeak = heap.Peak();
    }
    cost.Seconds = double(timer.nsecsElapsed()) / 1e9;
    cost.Elements = converter.Statistics.ElementCount;
    cost.Seeks = converter.Statistics.SeekCount;
    return cost;
}

// A named Markdown text and the body it converts to.
struct TBodyCase
{
    const char *Name;
    QString Markdown;
    QString Body;
};

void ExpectBodies(std::initializer_list<TBodyCase> Cases)
{
    for (const TBodyCase &testCase : Cases) {
        SCOPED_TRACE(testCase.Name);
        EXPECT_EQ(Convert(testCase.Markdown).Xhtml, testCase.Body);
    }
}

// Markup that a hostile text repeats: openers that never close, blocks that open one inside the other.
const struct
{
    const char *Name;
    const char16_t *Unit;
} Patterns[] = {
    {"emphasis", u"*a "},
    {"strong", u"**z "},
    {"brackets", u"[z "},
    {"images", u"![z *b "},
    {"code", u"``a "},
    {"html", u"<b>a "},
    {"quotes", u">"},
    {"bullets", u"- "},
    {"quoted bullets", u"> - "},
    {"strong links and emphasis", u"**[z *"},
};

// Four times the text may cost about four times as much, not sixteen times: the cost of every opener does
// not depend on how much text follows it. Counted in generator tries, elements and heap; the processor
// time, where a scan of the rest of the line for every opener would show, is markdown_bench's figure. The
// time limit only ends a conversion that hangs; before, the larger texts took minutes and hundreds of
// megabytes, or overflowed the stack.
TEST(MdHostile, CostGrowsLinearlyWithTheText)
{
    const int count = 1500;
    for (const auto &pattern : Patterns) {
        SCOPED_TRACE(pattern.Name);
        const QString unit = QString::fromUtf16(pattern.Unit);
        const TCost small = Convert(Repeated(unit, count));
        const TCost large = Convert(Repeated(unit, 4 * count));
        EXPECT_LT(large.Seeks, 5 * small.Seeks);
        EXPECT_LT(large.Elements, 5 * small.Elements + 1000);
        EXPECT_LT(large.Seconds, 30.0);
        if (THeapPeak::Measured()) {
            EXPECT_LT(large.HeapPeak, 5 * small.HeapPeak);
            EXPECT_LT(large.HeapPeak, std::size_t(64 * 1024 * 1024));
        }
    }
}

// Strong text, a link, an image or code whose closing markup comes nowhere after it is read as text at
// once, without reading the rest of its block into elements that would be thrown away: at most one element
// is made for each character (twice as many before; for code, grave accents in pairs, seven for four). A
// link without a "]" after it is text inside other markup too, and strong text whose only closing markup
// stands inside runs of asterisks after a blank (" ***") cannot close either.
TEST(MdHostile, OpenersThatCannotCloseBuildNothingToThrowAway)
{
    for (const QString &unit : {QStringLiteral("**z "), QStringLiteral("[z "), QStringLiteral("![z *b "),
                                QStringLiteral("``z "), QStringLiteral("*[z "), QStringLiteral("**[z *")}) {
        SCOPED_TRACE(unit.toStdString());
        const QString text = Repeated(unit, 1000);
        const TCost cost = Convert(text);
        EXPECT_EQ(cost.Xhtml.count(QChar(u'z')), 1000);
        EXPECT_LE(cost.Elements, std::uint32_t(text.size()) + 8u);
    }
}

// Read as text at once, such an opener leaves what reading it and giving it up would: later openers of
// its kind in the same block are text, inside other elements too, while a later block reads its own
// (which, given up inside emphasis, ends the emphasis there); an opener with a closing markup or another
// opener that gives elements up after it is read as before.
TEST(MdHostile, OpenersThatCannotCloseLeaveWhatGivingThemUpWould)
{
    ExpectBodies({
        {"later strong in emphasis", QStringLiteral("**a *b **c* d"),
         QStringLiteral("<body>**a <em>b *</em>c* d</body>")},
        {"later block", QStringLiteral("**a\n\n*b **c d*"),
         QStringLiteral("<body><p>**a</p><p><em>b *</em>c d*</p></body>")},
        {"later quote", QStringLiteral("> **a *b **c d*\n\n*e **f g*"),
         QStringLiteral("<body><blockquote>**a <em>b *</em>c d*</blockquote><p><em>e *</em>f g*</p></body>")},
        {"underlines", QStringLiteral("__a *b __c d* e"),
         QStringLiteral("<body>_<em>a *b _</em>c d* e</body>")},
        {"image, then link in emphasis", QStringLiteral("![a *b [c d* e"),
         QStringLiteral("<body>![a <em>b [c d</em> e</body>")},
        {"link before an image", QStringLiteral("[a ![b *c d* e"),
         QStringLiteral("<body>[a ![b <em>c d</em> e</body>")},
        {"strong before a link", QStringLiteral("**a [b](u) c"),
         QStringLiteral("<body>**a <a href=\"u\">b</a> c</body>")},
        {"strong in emphasis", QStringLiteral("*x **a* b"), QStringLiteral("<body><em>x *</em>a* b</body>")},
        {"code with pairs after it", QStringLiteral("``a ``b *c ``d*"),
         QStringLiteral("<body>``a ``b <em>c ``d</em></body>")},
        {"code in emphasis after it", QStringLiteral("``a *b ``c* ``"),
         QStringLiteral("<body>``a <em>b ``c</em> ``</body>")},
        {"code with an odd run after it", QStringLiteral("``a ``b`"),
         QStringLiteral("<body><code>`a `b</code></body>")},
        {"code closing at a later run", QStringLiteral("`a ```b"),
         QStringLiteral("<body><code>a `</code>b</body>")},
        {"code closing in its own run", QStringLiteral("````a ``"),
         QStringLiteral("<body><code>`</code>a ``</body>")},
        {"code with pairs in its own run", QStringLiteral("`````a ``"),
         QStringLiteral("<body>`````a ``</body>")},
        {"code before a blank line inside a link", QStringLiteral("``[a ''\n\n``](u) b"),
         QStringLiteral("<body>``<a href=\"u\">a ''</a>``](u) b</body>")},
        // Main read the code of the second "``" as opened while the inline elements around the first one
        // were still ending after it had been given up: it ended at once and was given up again, and the
        // inserted text that followed was read again from after its blank.
        {"blank before code given up", QStringLiteral("''x_|```#''x ``"),
         QStringLiteral("<body><ins>x_|</ins>```#''x ``</body>")},
    });
}

// A content loop stops when an iteration finds the generator its last iteration found where the cursor
// stands. The loops of all elements of one generator shared that memory: after an element was given up,
// a loop of another element of its kind could take the place where the given-up one had stopped for no
// progress, and the character there was lost.
TEST(MdHostile, CharactersAfterAGivenUpReadingStay)
{
    ExpectBodies({
        {"letter after strong given up", QStringLiteral("***a[*"),
         QStringLiteral("<body>**<em>a[</em></body>")},
        {"image after a link given up", QStringLiteral("[a*![*"),
         QStringLiteral("<body>[a<em>![</em></body>")},
        // The "[" opened a link that was given up with the emphasis around it, and the blank before it
        // was lost on the way.
        {"blank before a link that cannot close", QStringLiteral("*a [b"),
         QStringLiteral("<body>*a [b</body>")},
    });
}

// Paired markup left without its closing markup is written as its text, blanks and all; the trimming
// pass took the blank before the opening that ended it as if it ended a line.
TEST(MdHostile, BlanksInMarkupGivenUpStay)
{
    EXPECT_EQ(Convert(QStringLiteral("*a **")).Xhtml, QStringLiteral("<body>*a **</body>"));
    EXPECT_EQ(Convert(QStringLiteral("*[ **")).Xhtml, QStringLiteral("<body>*[ **</body>"));
    // Markup closed inside it is trimmed as before.
    EXPECT_EQ(Convert(QStringLiteral("*a ~~ b~~")).Xhtml, QStringLiteral("<body>*a <del>b</del></body>"));
}

// Asterisks inside a run that follows a blank belong to the run, which opens: strong text does not close
// there, even where the run's first asterisk was read as text (it did, and the blank was lost).
TEST(MdHostile, StrongTextDoesNotCloseInsideARunAfterABlank)
{
    EXPECT_EQ(Convert(QStringLiteral("** ****a")).Xhtml, QStringLiteral("<body>** ****a</body>"));
    EXPECT_EQ(Convert(QStringLiteral("__ ____a")).Xhtml, QStringLiteral("<body>__ ____a</body>"));
    EXPECT_EQ(Convert(QStringLiteral("**a *b***")).Xhtml,
              QStringLiteral("<body><strong>a <em>b</em></strong></body>"));
}

// A character that opens nothing is read with the words, the single blanks and the characters that open
// nothing after it (markup too, where no generator of its character can open there) as one element, and
// so are a run of text and a single blank with what follows them: a text of markup that opens nothing made
// an element for each character, word and blank (three for "[z ", here one; a quoted line beyond the depth
// limit, one for each ">"; five for "**z **z", here three). Written the same, a blank taken cut off where
// an element or line begins or ends.
TEST(MdHostile, TextThatOpensNothingIsReadInRuns)
{
    const struct
    {
        const char *Name;
        QString Text;
        std::uint32_t MaxElements;
        // How a stretch of the text is written, with ">" for "&gt;".
        QString Tail;
    } cases[] = {
        {"brackets", Repeated(QStringLiteral("[z "), 1000), 1010,
         Repeated(QStringLiteral("[z "), 30).trimmed()},
        {"code", Repeated(QStringLiteral("``z "), 1000), 2010,
         Repeated(QStringLiteral("``z "), 30).trimmed()},
        {"signs", Repeated(QStringLiteral("x >> ;; "), 1000), 3010,
         Repeated(QStringLiteral("x >> ;; "), 30).trimmed()},
        {"quotes beyond the depth limit", QString(3000, QChar(u'>')), 2 * MaxBlockDepth + 10,
         QString(100, QChar(u'>'))},
        {"quoted bullets beyond the depth limit", Repeated(QStringLiteral("> - "), 1000),
         2000 + 10 * MaxBlockDepth, Repeated(QStringLiteral("> \u2013 "), 30).trimmed()},
        // Strong text that cannot close, emphasis inside: a run takes each asterisk that opens nothing.
        {"strong", Repeated(QStringLiteral("**z "), 1000), 1510,
         Repeated(QStringLiteral("*<em>z *</em>z "), 10).trimmed()},
        {"strong links and emphasis", Repeated(QStringLiteral("**[z *"), 1000), 2010,
         Repeated(QStringLiteral("<em>[z *</em>"), 10)},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const TCost cost = Convert(testCase.Text);
        EXPECT_LE(cost.Elements, testCase.MaxElements);
        QString written = cost.Xhtml;
        written.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        EXPECT_TRUE(written.contains(testCase.Tail)) << written.right(200).toStdString();
    }
    ExpectBodies({
        {"blank before the end of a link", QStringLiteral("[a b ](u)"),
         QStringLiteral("<body><a href=\"u\">a b</a></body>")},
        {"blank after signs before the end of a link", QStringLiteral("[a >, ](u)"),
         QStringLiteral("<body><a href=\"u\">a &gt;,</a></body>")},
        {"blank after a bracket before a word", QStringLiteral("a [ b"),
         QStringLiteral("<body>a [ b</body>")},
        {"blank at the start of a link", QStringLiteral("[ >a](u)"),
         QStringLiteral("<body><a href=\"u\">&gt;a</a></body>")},
        {"blanks before a sign", QStringLiteral("a  [ b"), QStringLiteral("<body>a [ b</body>")},
        {"signs before emphasis", QStringLiteral("x >> *a* ;"),
         QStringLiteral("<body>x &gt;&gt; <em>a</em> ;</body>")},
        {"word inside emphasis that closes after it", QStringLiteral("*a [b* c"),
         QStringLiteral("<body><em>a [b</em> c</body>")},
        {"image after a bracket that opens nothing", QStringLiteral("a ![b ![c](u) d"),
         QStringLiteral("<body>a ![b <img src=\"u\" alt=\"c\"></img> d</body>")},
        {"abbreviation after a run", QStringLiteral("x, *[HTML] y"),
         QStringLiteral("<body>x, <abbr>HTML</abbr> y</body>")},
        {"strong after asterisks that open nothing", QStringLiteral("z **z **y** z"),
         QStringLiteral("<body>z **z <strong>y</strong> z</body>")},
        // The text pass joins a run of pieces into the text that begins it where they are the source as it
        // reads; a dash, a masked character or a tab written as a blank are not.
        {"dash in a run", QStringLiteral("a, - b"), QStringLiteral("<body>a, \u2013 b</body>")},
        {"masked character in a run", QStringLiteral("a\\*b [c"), QStringLiteral("<body>a*b [c</body>")},
        {"tab before a sign", QStringLiteral("a\t[ b"), QStringLiteral("<body>a [ b</body>")},
    });
}

// Blocks deeper than the limit are not opened: their markers stay text of the innermost paragraph.
TEST(MdHostile, BlocksBeyondTheDepthLimitAreText)
{
    const int extra = 5;
    const QString quotes = Convert(QString(MaxBlockDepth + extra, QChar(u'>')) + QStringLiteral(" a")).Xhtml;
    EXPECT_EQ(quotes.count(QStringLiteral("<blockquote>")), MaxBlockDepth - 1);
    EXPECT_TRUE(quotes.contains(Repeated(QStringLiteral("&gt;"), extra + 1) + QStringLiteral(" a</")))
        << quotes.toStdString();

    QString items;
    for (int level = 0; level < MaxBlockDepth; ++level)
        items += QString(4 * level, QChar(u' ')) + QStringLiteral("- x\n");
    const QString lists = Convert(items).Xhtml;
    EXPECT_EQ(lists.count(QStringLiteral("<li>")), lists.count(QStringLiteral("<ul>")));
    EXPECT_EQ(lists.count(QStringLiteral("<ul>")), MaxBlockDepth / 2);
    EXPECT_EQ(lists.count(QChar(u'x')), MaxBlockDepth);
}

// One line of 30,000 markers overflowed the stack.
TEST(MdHostile, ThirtyThousandMarkersOnOneLine)
{
    for (const auto &pattern : Patterns) {
        SCOPED_TRACE(pattern.Name);
        const QString unit = QString::fromUtf16(pattern.Unit);
        const TCost cost = Convert(Repeated(unit, 30'000 / int(unit.size())));
        EXPECT_LT(cost.Seconds, 30.0);
        EXPECT_LE(cost.Xhtml.count(QStringLiteral("<blockquote>")), MaxBlockDepth);
        EXPECT_LE(cost.Xhtml.count(QStringLiteral("<ul>")), MaxBlockDepth);
    }
}

// Converts on a worker thread. A conversion that does not end within the bound ends the test program: a
// thread that loops cannot be stopped from outside.
QString ConvertWithin(const QString &Text, std::chrono::seconds Bound)
{
    auto done = std::async(std::launch::async, [Text] {
        TMarkdown converter;
        converter.SetOptions(QStringLiteral("OmitXmlDecl"));
        return converter.Transform(Text);
    });
    if (done.wait_for(Bound) == std::future_status::timeout) {
        std::fprintf(stderr, "The conversion did not end within %lld seconds.\n", (long long)Bound.count());
        std::abort();
    }
    return done.get();
}

// The character that marks the end of the source may also stand inside the text. Blocks looked there for
// their next line for ever; it is a control character like any other, which the text drops.
TEST(MdHostile, EndSentinelInsideTheText)
{
    const QChar sentinel(char16_t(28));
    const QChar otherControl(char16_t(14));
    const char16_t *const texts[] = {
        u"\x1c",
        u"a\x1c b",
        u"> - a\x1c\n>   > b\n",
        u"- [a \x1c *b\n\n`c`\x1c",
    };
    for (const char16_t *text : texts) {
        const QString source = QString::fromUtf16(text);
        SCOPED_TRACE(source.toStdString());
        const QString xhtml = ConvertWithin(source, std::chrono::seconds(60));
        EXPECT_EQ(xhtml,
                  ConvertWithin(QString(source).replace(sentinel, otherControl), std::chrono::seconds(60)));
        EXPECT_FALSE(xhtml.contains(sentinel));
    }
}

// The text in which a fuzzer found the loop: quotes and lists, control characters, bytes that are no UTF-8,
// brackets and emphasis left open.
TEST(MdHostile, FuzzedTextWithEndSentinelEnds)
{
    QFile file(QStringLiteral(MORV_TEST_DATA "/stray-end-sentinel.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xhtml = ConvertWithin(QString::fromUtf8(file.readAll()), std::chrono::seconds(60));
    EXPECT_TRUE(xhtml.startsWith(QStringLiteral("<body><blockquote>"))) << xhtml.toStdString();
    EXPECT_TRUE(xhtml.contains(QStringLiteral("<b>fett</b>"))) << xhtml.toStdString();
}

} // namespace
