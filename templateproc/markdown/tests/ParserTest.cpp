#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

#include <gtest/gtest.h>

using namespace Markdown;

namespace {

// A session with nothing but a source, enough for the scanner.
class TSourceOnly : public TSession_
{
};

class ParserTest : public ::testing::Test
{
protected:
    void Use(const QString &source)
    {
        session.SetSource(source);
        parser.Init(&session);
    }

    TSourceOnly session;
    TParser parser;
};

} // namespace

TEST_F(ParserTest, SourceEndsWithSentinel)
{
    Use(QStringLiteral("ab"));
    EXPECT_EQ(session.FileEnd(), 3);
    EXPECT_EQ(parser.At(3), QChar(EndSentinel));
    int cursor = 3;
    EXPECT_TRUE(parser.CheckEoL(cursor));
    EXPECT_EQ(cursor, 3);
}
