/*
 * Checks that mounting and unmounting a file system each reach the notifier's callback, and that a
 * missing mount table only turns off the watching of mounts.
 */
#include "series/scan/Series.ScanNotify.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/mount.h>

#include <cstring>

namespace {

TEST(ScanNotify, AMountTellsOfAChange)
{
    int changes = 0;
    TScanNotify notify([&] { ++changes; });
    ASSERT_TRUE(notify.WatchesMounts());
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path());
    // Mounting needs rights that a normal user lacks, so a refusal skips the test instead of
    // failing it.
    if (::mount("morv-scan-test", path.constData(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "no right to mount: " << std::strerror(errno);
    EXPECT_TRUE(WaitFor([&] { return changes > 0; }));
    // One mount may report more than once, so the unmount is measured against the count reached so
    // far.
    const int afterMount = changes;
    ::umount(path.constData());
    EXPECT_TRUE(WaitFor([&] { return changes > afterMount; })) << "the unmount too";
}

TEST(ScanNotify, WithoutMountTableOnlyDevicesAreWatched)
{
    TScanNotify notify([] {}, nullptr, QStringLiteral("/nonexistent/mounts"));
    EXPECT_FALSE(notify.WatchesMounts());
}

} // namespace
