/*
 * Checks the three outcomes of the switch: no keys without it, Shift alone for the bare form, and
 * both keys for "Full", there with a slash and in capitals.
 */
#include "foundation/startup/StartupKeys.h"

#include <gtest/gtest.h>

TEST(Startup, KeysFromTheCommandLine)
{
    const QString program = QStringLiteral("Morvellant");
    EXPECT_FALSE(StartupKeysFromCommandLine({program}).Shift);
    const TStartupKeys shift = StartupKeysFromCommandLine({program, QStringLiteral("-SafeStart")});
    EXPECT_TRUE(shift.Shift);
    EXPECT_FALSE(shift.Ctrl);
    const TStartupKeys both = StartupKeysFromCommandLine({program, QStringLiteral("/SAFESTART=Full")});
    EXPECT_TRUE(both.Shift);
    EXPECT_TRUE(both.Ctrl);
}
