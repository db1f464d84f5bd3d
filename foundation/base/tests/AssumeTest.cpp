/*
 * Checks that a true condition passes silently and a false one throws an exception naming the
 * caller's file and line.
 */
#include "foundation/base/Assume.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Assume, AFalseConditionIsReportedAtTheCallersPlace)
{
    EXPECT_NO_THROW(Assume(true));
    int line = 0;
    try {
        // Must stay directly above the failing call, since + 1 names that next line.
        line = __LINE__ + 1;
        Assume(1 + 1 == 3);
        ADD_FAILURE() << "no exception";
    } catch (const EAssume &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Assume Fehler"));
        EXPECT_NE(std::strstr(e.File(), "AssumeTest.cpp"), nullptr);
        EXPECT_EQ(e.Line(), line);
    }
}
