/*
 * Checks MoveFileNoReplace, which moves a file without ever replacing an existing one. Within one
 * file system a rename is enough; FileMoveAcross covers the move between two, where the file is
 * copied and its source then removed. Refused and failed moves have to raise EMorvellant and leave
 * the source as it was.
 */
#include "series/Series.FileMove.h"

#include "foundation/base/Global.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/Caught.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using MeasSample::FileBytes;
using MeasSample::PutFile;

namespace {

// 8 bytes times 20000 are 160000 bytes, far above the limit of 4096 in the last test, so the copy
// there breaks off partway.
const QByteArray Content = QByteArray("Messung ").repeated(20000);

// Two paths with the same device number lie on one file system. A path that cannot be read gives
// -1.
dev_t DeviceOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// A folder on another file system than the test's temporary folder, when the machine has one.
class FileMoveAcross : public testing::Test
{
protected:
    void SetUp() override
    {
        // On a single file system the move would be a plain rename and the copy would go untested,
        // so the tests are skipped. The folder is invalid where /dev/shm does not exist.
        if (!other.isValid() || DeviceOf(other.path()) == DeviceOf(here.path()))
            GTEST_SKIP() << "no second file system for temporary files";
    }
    QTemporaryDir here;
    QTemporaryDir other{QStringLiteral("/dev/shm/morv-move-XXXXXX")};
};

} // namespace

TEST(FileMove, RenamesWithinOneFileSystem)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a.qzdx");
    const QString target = dir.filePath("b.qzdx");
    PutFile(source, Content);
    MoveFileNoReplace(source, target);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(FileBytes(target), Content);
}

TEST(FileMove, AnExistingTargetIsRefusedAndBothStay)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a.qzdx");
    const QString target = dir.filePath("b.qzdx");
    PutFile(source, Content);
    PutFile(target, "schon da");
    const EMorvellant error = Caught<EMorvellant>([&] { MoveFileNoReplace(source, target); });
    // The message has to name both paths, so the user can see which file is in the way of which.
    EXPECT_TRUE(error.message().contains(source) && error.message().contains(target))
        << error.message().toStdString();
    EXPECT_EQ(FileBytes(source), Content);
    EXPECT_EQ(FileBytes(target), "schon da");
}

TEST(FileMove, AMissingSourceOrFolderIsAnError)
{
    QTemporaryDir dir;
    PutFile(dir.filePath("a.qzdx"), Content);
    Caught<EMorvellant>([&] { MoveFileNoReplace(dir.filePath("none.qzdx"), dir.filePath("b.qzdx")); });
    // The source exists this time and only the target's folder is missing; the source must
    // survive.
    Caught<EMorvellant>([&] { MoveFileNoReplace(dir.filePath("a.qzdx"), dir.filePath("no folder/b.qzdx")); });
    EXPECT_EQ(FileBytes(dir.filePath("a.qzdx")), Content);
}

TEST_F(FileMoveAcross, CopiesThenRemovesTheSource)
{
    const QString source = QDir(other.path()).filePath("a.qzdx");
    const QString target = here.filePath("a.qzdx");
    PutFile(source, Content);
    // Readable by the owner only. A copy made with default permissions could be read by others,
    // which the mask below would show through ReadOther.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
    MoveFileNoReplace(source, target);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(FileBytes(target), Content);
    EXPECT_EQ(QFile::permissions(target) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(FileMoveAcross, AnExistingTargetIsRefusedAndBothStay)
{
    const QString source = QDir(other.path()).filePath("a.qzdx");
    const QString target = here.filePath("a.qzdx");
    PutFile(source, Content);
    PutFile(target, "schon da");
    // The refusal has to come before the copy writes anything, or the target's content would be
    // lost.
    Caught<EMorvellant>([&] { MoveFileNoReplace(source, target); });
    EXPECT_EQ(FileBytes(source), Content);
    EXPECT_EQ(FileBytes(target), "schon da");
}

TEST_F(FileMoveAcross, AFullDiskLeavesTheSourceAndNoPartialCopy)
{
    const QString source = QDir(other.path()).filePath("a.qzdx");
    const QString target = here.filePath("a.qzdx");
    PutFile(source, Content);
    {
        // The limit stands in for a full disk. It is set after the source is written, which is
        // itself larger than 4096 bytes, and holds only for this block.
        TFileSizeLimit limit(4096);
        const EMorvellant error = Caught<EMorvellant>([&] { MoveFileNoReplace(source, target); });
        // The message must end with the system's reason for the failed write.
        EXPECT_TRUE(error.message().endsWith(TFileSizeLimit::Reason())) << error.message().toStdString();
    }
    EXPECT_EQ(FileBytes(source), Content);
    // The part already copied has to be removed, or a later attempt would be refused because of an
    // existing target.
    EXPECT_FALSE(QFile::exists(target));
}
