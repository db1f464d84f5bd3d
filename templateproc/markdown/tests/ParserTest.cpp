/*
 * Exercises the scanner's low-level operations on short sources, without generators or a document
 * tree. A test loads a source into a bare session, points the parser at it and then checks three
 * things: the answer, where the cursor ends and which text was read. Positions count from 1 and
 * the source is closed by an end sentinel. Most of the rules sit in tables of cases, whose
 * expected cursor is the position behind the consumed characters unless the operation stops on a
 * character it looks for.
 */
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Source.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Markdown;

namespace {

// Adds nothing to the base session: the parser needs a source to read and no finders.
class TSourceOnly : public TSession_
{
};

class ParserTest : public ::testing::Test
{
protected:
    // Loads a source and attaches the parser to it. The source is set before Init, and both calls
    // are repeated for each case, so nothing read from the previous source is left over.
    void Use(const QString &source)
    {
        session.SetSource(source);
        parser.Init(&session);
    }

    // Declared before the parser, which holds a pointer to it, and therefore destroyed after it.
    TSourceOnly session;
    TParser parser;
};

// One scanner operation at a cursor: its answer, where the cursor ends and the text it read.
struct TScanCase
{
    const char *name;
    QString source;
    // Start position, counted from 1.
    int cursor;
    // Gets the cursor and the text by reference. A lambda may leave the text null, and the loop
    // then asks the parser for the text it read last.
    std::function<bool(TParser &, int &, QString &)> operation;
    bool result;
    int cursorAfter;
    // A null string means that the text is not checked, whereas an empty but non-null one would be
    // compared.
    QString text;
};

} // namespace

TEST_F(ParserTest, SourceEndsWithSentinelAtFileEnd)
{
    // "a" stands at 1, "b" at 2 and the sentinel at 3, so FileEnd is the length plus one.
    Use(QStringLiteral("ab"));
    EXPECT_EQ(session.FileEnd(), 3);
    EXPECT_EQ(parser.At(3), QChar(EndSentinel));
    EXPECT_TRUE(parser.IsEoF(3));
    EXPECT_FALSE(parser.IsEoF(2));
    int cursor = 3;
    EXPECT_TRUE(parser.CheckEoL(cursor)) << "the sentinel counts as a line end";
    EXPECT_EQ(cursor, 3) << "without moving, so loops over lines must test IsEoF";
    EXPECT_FALSE(parser.SkipLine(cursor));
}

TEST_F(ParserTest, CharacterClassesLeaveCodesAbove255Out)
{
    // The comma is ordinary text while the full stop ends the run, which leaves the cursor on
    // position 4.
    Use(QStringLiteral("a\u0416,."));
    int cursor = 1;
    EXPECT_TRUE(parser.CheckText(cursor)) << "a letter above 255 is a text character";
    EXPECT_EQ(parser.AsText(), QStringLiteral("a\u0416,"));
    EXPECT_EQ(cursor, 4);
    // The sets describe codes up to 255, so a higher code is never a member. For a stop set this
    // means that such a letter cannot end a run; code 215, in contrast, lies within the range and
    // is a stop.
    EXPECT_FALSE(InSet(TParser::TextStopSet(), QChar(0x0416)));
    EXPECT_TRUE(InSet(TParser::TextStopSet(), QChar(215)));
    EXPECT_FALSE(InSet(TParser::AttribNameStopSet(), QChar('_')));
    EXPECT_TRUE(InSet(TParser::AttribNameStopSet(), QChar('-')));
}

// On failure the Check operations in this table leave the cursor at its start. SkipTo behaves
// differently: in "ab\n*" it answers false with the cursor on the line end at 3, so its callers
// must keep their own copy if they want to go back.
TEST_F(ParserTest, ChecksMoveOnlyOnSuccess)
{
    using P = TParser;
    const QString none;
    const std::vector<TScanCase> cases = {
        {"text needs two characters", "a.", 1, [](P &p, int &c, QString &) { return p.CheckText(c); }, false,
         1, none},
        {"text stops before trailing blanks", "ab  ", 1,
         [](P &p, int &c, QString &) { return p.CheckText(c); }, true, 3, "ab"},
        {"text keeps inner blanks and commas", "a b, c!", 1,
         [](P &p, int &c, QString &) { return p.CheckText(c); }, true, 7, "a b, c"},
        {"ident trims and moves always", " ab *", 1,
         [](P &p, int &c, QString &v) { return p.CheckIdent(c, v); }, true, 5, "ab"},
        {"word up to a blank", "http://x?a=1 y", 1,
         [](P &p, int &c, QString &v) { return p.CheckWord(c, v); }, true, 13, "http://x?a=1"},
        {"text line consumes the line end", "ab\r\ncd", 1,
         [](P &p, int &, QString &v) {
             // The lambda runs a cursor of its own and appends its final position to the text.
             // "ab" and CR LF fill positions 1 to 4, which gives "ab5", while the outer cursor
             // stays at 1 as the case expects.
             int c = 1;
             const bool r = p.CheckTextLine(c);
             v = p.AsText() + QString::number(c);
             return r;
         },
         true, 1, "ab5"},
        {"attribute name stops at a hyphen", "data-x", 1,
         [](P &p, int &c, QString &) { return p.CheckAttribName(c); }, true, 5, none},
        {"attribute text in double quotes", "\"a b\"x", 1,
         [](P &p, int &c, QString &v) {
             // The quotes are consumed but not part of the text: in "\"a b\"x" they stand at 1 and
             // 5, the cursor ends on "x" at 6 and the text is "a b".
             const bool r = p.CheckAttribText(c);
             v = p.AsText();
             return r;
         },
         true, 6, "a b"},
        {"attribute text in single quotes", "'a'", 1,
         [](P &p, int &c, QString &) { return p.CheckAttribText(c); }, true, 4, none},
        {"code text stops at the delimiter", "ab |x", 1,
         [](P &p, int &c, QString &) { return p.CheckCodeText(c, CharsOf(QStringLiteral("|"))); }, true, 3,
         none},
        {"code text of blanks only fails", "  |x", 1,
         [](P &p, int &c, QString &) { return p.CheckCodeText(c, CharsOf(QStringLiteral("|"))); }, false, 1,
         none},
        {"key counted", "~~~x", 1, [](P &p, int &c, QString &) { return p.CheckKey(c, QChar('~'), 3); }, true,
         4, none},
        {"key counted, too few", "~~x", 1,
         [](P &p, int &c, QString &) { return p.CheckKey(c, QChar('~'), 3); }, false, 1, none},
        {"equal is case sensitive", "Ab", 1,
         [](P &p, int &c, QString &) { return p.CheckEqual(c, QStringLiteral("ab")); }, false, 1, none},
        {"equal", "(TM)", 1, [](P &p, int &c, QString &) { return p.CheckEqual(c, QStringLiteral("(TM)")); },
         true, 5, none},
        {"CR LF is one line end", "\r\nx", 1, [](P &p, int &c, QString &) { return p.CheckEoL(c); }, true, 3,
         none},
        {"CR alone", "\rx", 1, [](P &p, int &c, QString &) { return p.CheckEoL(c); }, true, 2, none},
        {"line end after blanks", "  \t\nx", 1, [](P &p, int &c, QString &) { return p.CheckLineEnd(c); },
         true, 4, none},
        {"no line end after text", "  x\n", 1, [](P &p, int &c, QString &) { return p.CheckLineEnd(c); },
         false, 1, none},
        {"space skips the whole run", " \t x", 1, [](P &p, int &c, QString &) { return p.CheckSpace(c); },
         true, 4, none},
        {"normal indent of three blanks", "   a", 1,
         [](P &p, int &c, QString &) { return p.CheckNormalIndent(c, TCharSet()); }, true, 4, none},
        {"normal indent refuses four blanks", "    a", 1,
         [](P &p, int &c, QString &) { return p.CheckNormalIndent(c, TCharSet()); }, false, 1, none},
        {"normal indent refuses a tab", "\ta", 1,
         [](P &p, int &c, QString &) { return p.CheckNormalIndent(c, TCharSet()); }, false, 1, none},
        {"normal indent refuses a delimiter", " |", 1,
         [](P &p, int &c, QString &) { return p.CheckNormalIndent(c, CharsOf(QStringLiteral("|"))); }, false,
         1, none},
        {"normal indent refuses an empty line", "  \n", 1,
         [](P &p, int &c, QString &) { return p.CheckNormalIndent(c, TCharSet()); }, false, 1, none},
        {"block indent: tab", "\tx", 1, [](P &p, int &c, QString &) { return p.CheckBlockIndent(c); }, true,
         2, none},
        {"block indent: four blanks", "    x", 1,
         [](P &p, int &c, QString &) { return p.CheckBlockIndent(c); }, true, 5, none},
        {"block indent: three blanks and a tab", "   \tx", 1,
         [](P &p, int &c, QString &) { return p.CheckBlockIndent(c); }, true, 5, none},
        {"block indent: three blanks are not enough", "   x", 1,
         [](P &p, int &c, QString &) { return p.CheckBlockIndent(c); }, false, 1, none},
        {"any indent before text", " \t x", 1, [](P &p, int &c, QString &) { return p.CheckAnyIndent(c); },
         true, 4, none},
        {"any indent of an empty line", "  \r", 1,
         [](P &p, int &c, QString &) { return p.CheckAnyIndent(c); }, false, 1, none},
        {"skip to honours the backslash", "a\\*b*c", 1,
         [](P &p, int &c, QString &) { return p.SkipTo(c, QChar('*')); }, true, 5, none},
        {"skip to stops at the line end", "ab\n*", 1,
         [](P &p, int &c, QString &) { return p.SkipTo(c, QChar('*')); }, false, 3, none},
        {"definition colon", " :  x", 1, [](P &p, int &c, QString &) { return p.DecodeDefinition(c); }, true,
         5, none},
    };
    for (const TScanCase &test : cases) {
        SCOPED_TRACE(test.name);
        // Replaces the source and initializes the parser again, so the order of the cases does not
        // matter.
        Use(test.source);
        int cursor = test.cursor;
        QString text;
        EXPECT_EQ(test.operation(parser, cursor, text), test.result);
        EXPECT_EQ(cursor, test.cursorAfter);
        if (!test.text.isNull()) {
            // CheckIdent and CheckWord return their value through the parameter; the others leave
            // it null, and AsText supplies what was read, for example "ab" for the source "ab  ".
            EXPECT_EQ(text.isNull() ? parser.AsText() : text, test.text);
        }
    }
}

TEST_F(ParserTest, TrimTextEndMovesBackOverBlanks)
{
    Use(QStringLiteral("ab \t|"));
    int cursor = 1;
    QString value;
    // Asserted rather than expected because the following steps work on the text that this call
    // has read. CheckIdent trims the value it returns, but AsText still shows the raw run with its
    // blank and tab.
    ASSERT_TRUE(parser.CheckIdent(cursor, value));
    EXPECT_EQ(parser.AsText(), QStringLiteral("ab \t"));
    // Shortens the parser's text and the cursor together: the cursor goes back from the bar at 5
    // to 3, just behind "b".
    EXPECT_TRUE(parser.TrimTextEnd(cursor));
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(parser.AsText(), QStringLiteral("ab"));
}

TEST_F(ParserTest, BracketsEndAtTheFirstClosingBracketOfTheLine)
{
    struct TCase
    {
        const char *name;
        QString source;
        QString brackets;
        bool result;
        // Where DecodeParenthesed leaves the cursor, on failure too.
        int cursorAfter;
        QString value;
    };
    // The search stops at the first closing bracket, even one behind a backslash: in "[a\\]b]" the
    // bracket at 4 ends it, which gives the value "a\\" and cursor 5. A line end or the sentinel
    // ends the search without success, and the cursor stays on it, at 3 in both cases.
    const std::vector<TCase> cases = {
        {"first closing bracket wins", "[a]b]", "[]", true, 4, "a"},
        {"value trimmed", "[ a b ]", "[]", true, 8, "a b"},
        {"doubled opener refused", "[[a]]", "[]", false, 2, ""},
        {"line end before the closer", "[a\n]", "[]", false, 3, ""},
        {"no closer before the end", "(a", "()", false, 3, ""},
        {"empty brackets", "<>", "<>", true, 3, ""},
        {"no escape inside", "[a\\]b]", "[]", true, 5, "a\\"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.name);
        Use(test.source);
        int cursor = 1;
        QString value;
        EXPECT_EQ(parser.DecodeParenthesed(cursor, test.brackets, value), test.result);
        EXPECT_EQ(cursor, test.cursorAfter) << "the cursor moves also on failure";
        // On failure the value is empty, so a caller must go by the result and not by the value:
        // "<>" succeeds with an empty value as well.
        EXPECT_EQ(value, test.value);
        // The checking variant starts from a fresh cursor, since the decoding call has already
        // moved the first one.
        int checked = 1;
        EXPECT_EQ(parser.CheckParenthesed(checked, test.brackets), test.result);
        EXPECT_EQ(checked, test.result ? test.cursorAfter : 1) << "the check moves only on success";
    }
    // The blank is trimmed away, which leaves an empty name. Plain brackets may be empty, as "<>"
    // shows, but a name may not.
    Use(QStringLiteral("[ ]"));
    int cursor = 1;
    QString name;
    EXPECT_FALSE(parser.DecodeParenthesedName(cursor, QStringLiteral("[]"), name))
        << "a name must not be empty";
}

TEST_F(ParserTest, LinkPartForms)
{
    struct TCase
    {
        const char *name;
        QString source;
        bool result;
        int cursorAfter;
        QString url;
        QString title;
    };
    // The title has to follow the URL after exactly one blank. With two blanks the link is still
    // accepted up to its closing parenthesis, at 13, but the title stays empty. Angle brackets
    // allow a blank inside the URL and are not part of it.
    const std::vector<TCase> cases = {
        {"URL alone", "(a.html) x", true, 9, "a.html", ""},
        {"URL in angle brackets", "(<a b.html>)", true, 13, "a b.html", ""},
        {"title in double quotes", "(a.html \"T t\")", true, 15, "a.html", "T t"},
        {"title in single quotes", "(a.html 'T')", true, 13, "a.html", "T"},
        {"two blanks: no title", "(a.html  \"T\")", true, 14, "a.html", ""},
        {"empty parentheses", "()", false, 1, "", ""},
        {"second opening parenthesis", "((a))", false, 1, "", ""},
        {"no closing parenthesis on the line", "(a\n)", false, 1, "", ""},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.name);
        Use(test.source);
        int cursor = 1;
        // Filled beforehand so that the comparisons below also prove that a refused link clears
        // both values instead of leaving old ones behind.
        QString url = QStringLiteral("old");
        QString title = QStringLiteral("old");
        EXPECT_EQ(parser.CheckLink(cursor, url, title), test.result);
        // A refused link leaves the cursor on the opening parenthesis, where it can be read again
        // as something else.
        EXPECT_EQ(cursor, test.cursorAfter);
        EXPECT_EQ(url, test.url);
        EXPECT_EQ(title, test.title);
    }
}

TEST_F(ParserTest, ReferenceAfterOneBlank)
{
    // The blank stands at 1 and the brackets at 2 and 6, so the cursor ends on "x" at 7.
    Use(QStringLiteral(" [Ref]x"));
    int cursor = 1;
    QString reference = QStringLiteral("old");
    EXPECT_TRUE(parser.DecodeReference(cursor, reference));
    EXPECT_EQ(reference, QStringLiteral("Ref"));
    EXPECT_EQ(cursor, 7);
    Use(QStringLiteral("  [Ref]"));
    cursor = 1;
    EXPECT_FALSE(parser.DecodeReference(cursor, reference)) << "only one blank or tab is skipped";
    // The variable still held "Ref" from the first call, so the failing call must have cleared it.
    EXPECT_TRUE(reference.isEmpty());
}
