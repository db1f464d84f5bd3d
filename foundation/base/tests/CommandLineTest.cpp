/*
 * Checks how a named switch and its value are found among program arguments. One function searches
 * a given list, which the table and the prefix test use; the other searches the arguments of the
 * running program.
 */
#include "foundation/base/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, FindsSwitchesWithMinusOrSlash)
{
    // The first matching switch wins, and a switch without a value still counts as found, with an
    // empty text.
    const struct
    {
        QStringList arguments;
        bool ignoreCase, found;
        const char *value;
    } cases[] = {
        {{"prog", "-Instance=Linie1"}, true, true, "Linie1"},
        {{"prog", "/instance=Linie2"}, true, true, "Linie2"},
        {{"prog", "/INSTANCE=x"}, false, false, ""},
        {{"prog", "Instance=x"}, true, false, ""},           // no switch character
        {{"-Instance=prog", "datei.qzdx"}, true, false, ""}, // the program itself is never examined
        {{"prog", "-Instance=a", "-Instance=b"}, true, true, "a"},
        {{"prog", "-Instance"}, true, true, ""},
        {{"prog", "-Instance==x"}, true, true, "=x"}, // only one "=" is skipped
    };
    for (const auto &c : cases) {
        // The preset text shows that a failed search leaves the caller's value alone.
        QString value = QStringLiteral("unchanged");
        EXPECT_EQ(FindCmdLineValueIn(c.arguments, QStringLiteral("Instance"), value, c.ignoreCase), c.found)
            << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(value, c.found ? QLatin1String(c.value) : QLatin1String("unchanged"));
    }
}

TEST(CommandLine, RestAfterTheNameIsTheValue)
{
    QString value;
    // The name need only begin the argument: after "auto", matched without regard to case,
    // "NoFiles" remains as the value even without "=".
    ASSERT_TRUE(FindCmdLineValueIn({"prog", "/AutoNoFiles"}, QStringLiteral("auto"), value, true));
    EXPECT_EQ(value, QStringLiteral("NoFiles"));
}

TEST(CommandLine, ReadsTheProgramsOwnArguments)
{
    QString value = QStringLiteral("unchanged");
    EXPECT_FALSE(FindCmdLineValue(QStringLiteral("NoSuchSwitchAnywhere"), value, true));
    EXPECT_EQ(value, QStringLiteral("unchanged"));
}
