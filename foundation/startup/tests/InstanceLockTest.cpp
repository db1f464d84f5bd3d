#include "foundation/startup/InstanceLock.h"

#include <gtest/gtest.h>

TEST(InstanceLock, ANameCannotLeaveTheRuntimeFolder)
{
    const QString file = TInstanceLock::FileOf(QStringLiteral("../../etc/x"));
    EXPECT_FALSE(file.contains(QStringLiteral("/../")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/%2E%2E%2F%2E%2E%2Fetc%2Fx.lock"))) << qPrintable(file);

    TInstanceLock::TResult result;
    auto lock = TInstanceLock::Take(QStringLiteral("../x"), result);
    ASSERT_EQ(result, TInstanceLock::ilTaken);
    // A second lock of the same name is refused even within one process, like a second process.
    EXPECT_EQ(TInstanceLock::Take(QStringLiteral("../x"), result), nullptr);
    EXPECT_EQ(result, TInstanceLock::ilExists);
    lock.reset();
    EXPECT_NE(TInstanceLock::Take(QStringLiteral("../x"), result), nullptr);
}
