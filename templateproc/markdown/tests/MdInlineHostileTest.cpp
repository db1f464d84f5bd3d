#include "templateproc/markdown/tests/MdInlineFixture.h"

#include "templateproc/markdown/Md.Depth.h"

namespace Markdown::Testing {
namespace {

using InlineHostile = InlineFixture;

QString Repeated(const QString &Unit, int Count)
{
    QString text;
    for (int index = 0; index < Count; ++index)
        text += Unit;
    return text;
}

// Openers that never close nest one inside the other; each is given up and written as text again.
TEST_F(InlineHostile, ThousandsOfUnclosedOpenersNestOnlyToALimitAndStayText)
{
    for (const QString &unit : {u"*a "_qs, u"<b>a "_qs, u"''a "_qs, u"~~a "_qs}) {
        SCOPED_TRACE(unit.toStdString());
        const QString source = Repeated(unit, 5000);
        EXPECT_EQ(Render(source), u"<body>"_qs +
                                      source.chopped(1).toHtmlEscaped().replace(u"&quot;"_qs, u"\""_qs) +
                                      u"</body>"_qs);
    }
}

// Strong text and links are given up and read again (emphasis may form between their characters); no
// text is lost, and a position given up once is not tried again, so the work grows with the square of
// the openers instead of doubling with each.
TEST_F(InlineHostile, GivenUpOpenersAreNotReadAgainAndAgain)
{
    const int count = 60;
    for (const QString &unit : {u"**z "_qs, u"[z "_qs, u"**[z "_qs, u"![z *b "_qs}) {
        SCOPED_TRACE(unit.toStdString());
        const QString source = Repeated(unit, count);
        FStatistics.Clear();
        EXPECT_EQ(Render(source).count(u'z'), count);
        EXPECT_LT(FStatistics.SeekCount, 20u * count * count);
    }
}

TEST_F(InlineHostile, OpenersBeyondTheNestingLimitAreText)
{
    const int extra = 6;
    const int count = MaxInlineDepth + extra;
    const QString source = Repeated(u"<b>"_qs, count) + u"x"_qs + Repeated(u"</b>"_qs, count);
    EXPECT_EQ(Render(source), u"<body>"_qs + Repeated(u"<b>"_qs, MaxInlineDepth) +
                                  Repeated(u"&lt;b&gt;"_qs, extra) + u"x"_qs +
                                  Repeated(u"</b>"_qs, MaxInlineDepth) + Repeated(u"&lt;/b&gt;"_qs, extra) +
                                  u"</body>"_qs);
}

} // namespace
} // namespace Markdown::Testing
