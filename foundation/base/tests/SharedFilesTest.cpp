/*
 * Checks reading and writing of files in folders that other users may share. Reading yields the
 * content, nothing for a missing file, or an ESharedFile for a link, a special file or too many
 * bytes, depending in part on the owner argument. Writing replaces the name itself, so a link
 * there is not followed and a failed write keeps the old file. The folder check looks at the owner
 * of the links and folders along a path. The tests work in a temporary folder that the fixture
 * provides.
 */
#include "foundation/base/SharedFiles.h"

#include "testsupport/Caught.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedFiles : public testing::Test
{
protected:
    QString Path(const char *name) const { return Dir.filePath(QLatin1String(name)); }
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves just this method, and
    // the calling test goes on.
    void Write(const char *name, const QByteArray &data) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // The content, or the reason for the refusal.
    static QString Read(const QString &fileName, qint64 maxSize, TSharedFileOwner owner)
    {
        try {
            const std::optional<QByteArray> data = ReadSharedFile(fileName, maxSize, owner);
            return data ? QString::fromUtf8(*data) : QStringLiteral("<keine>");
        } catch (const ESharedFile &e) {
            return e.message();
        }
    }

    // Each test gets a fixture object of its own and so an empty folder, which is removed with its
    // content at the end.
    QTemporaryDir Dir;
};

TEST_F(SharedFiles, ReadingRefusesWhatIsNoPlainFileOfItsOwn)
{
    Write("file", "Inhalt");
    ASSERT_TRUE(QFile::link(Path("file"), Path("link")));
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    // The limit is inclusive: "Inhalt" has 6 bytes, passes with 6 and is refused with 5. The owner
    // argument changes the result for a link, but a folder is refused even with soTrustedUser.
    const struct
    {
        const char *name;
        qint64 maxSize;
        TSharedFileOwner owner;
        QString expected;
    } cases[] = {
        {"file", 6, soAnyUser, QStringLiteral("Inhalt")},
        {"file", 5, soAnyUser, QStringLiteral("\"%1\" ist größer als 5 Bytes").arg(Path("file"))},
        {"missing", 6, soAnyUser, QStringLiteral("<keine>")},
        {"missing", 6, soTrustedUser, QStringLiteral("<keine>")},
        {"link", 6, soAnyUser,
         QStringLiteral("\"%1\" ist eine symbolische Verknüpfung und wird nicht geöffnet").arg(Path("link"))},
        {"link", 6, soTrustedUser, QStringLiteral("Inhalt")}, // a link of our own
        // A named pipe would block a plain open until someone writes to it.
        {"fifo", 6, soAnyUser, QStringLiteral("\"%1\" ist keine gewöhnliche Datei").arg(Path("fifo"))},
        {"folder", 6, soTrustedUser,
         QStringLiteral("\"%1\" ist keine gewöhnliche Datei").arg(Path("folder"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Read(Path(c.name), c.maxSize, c.owner), c.expected) << c.name << " " << int(c.owner);
}

TEST_F(SharedFiles, WritingReplacesALinkInsteadOfWritingThroughIt)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    // With a target, writing through the link would change its content; without one, it would
    // create the target. Both must not happen.
    for (const bool targetExists : {true, false}) {
        // Clears what the previous round left, as creating the link fails if "report" still
        // exists.
        QFile::remove(target);
        QFile::remove(Path("report"));
        if (targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("alt");
        }
        ASSERT_TRUE(QFile::link(target, Path("report")));
        WriteSharedFile(Path("report"), "neu");
        EXPECT_EQ(QFileInfo::exists(target), targetExists);
        if (targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("alt"));
        }
        EXPECT_FALSE(QFileInfo(Path("report")).isSymLink());
        EXPECT_EQ(Read(Path("report"), 10, soAnyUser), QStringLiteral("neu"));
        // The keyword struct is required, because stat is also the name of the function called
        // below.
        struct stat info
        {
        };
        ASSERT_EQ(stat(QFile::encodeName(Path("report")).constData(), &info), 0);
        // The mask drops the file type bits. The new file can be read by everyone but written by
        // its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0644u);
    }
    // Hidden and System are included so that a leftover with a leading dot or a broken link would
    // be listed too.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"report"})
        << "no temporary file is left";
}

TEST_F(SharedFiles, AFailedWriteLeavesTheOldFile)
{
    Write("report", "alt");
    {
        // Four bytes are fewer than the 15 to be written, so the write fails partway. The limit is
        // tied to this block and is gone before the old file is checked.
        const TFileSizeLimit fullDisk(4);
        const ESharedFile error =
            Caught<ESharedFile>([&] { WriteSharedFile(Path("report"), "neu und zu lang"); });
        // The message has to end with the system's reason, not just say that writing failed.
        EXPECT_TRUE(error.message().endsWith(TFileSizeLimit::Reason())) << error.message().toStdString();
    }
    EXPECT_EQ(Read(Path("report"), 10, soAnyUser), QStringLiteral("alt"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report"})
        << "no temporary file is left";
}

TEST_F(SharedFiles, AFolderOnTheWayOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder or link to another user";
    // Another user's link in a folder of ours leads to a folder of ours: the link alone decides.
    ASSERT_TRUE(QDir().mkpath(Path("real/data")));
    ASSERT_TRUE(QFile::link(Path("real"), Path("planted")));
    // lchown changes the link itself, whereas chown would follow it to "real". A group of -1
    // leaves the group as it is.
    ASSERT_EQ(lchown(QFile::encodeName(Path("planted")).constData(), 65534, gid_t(-1)), 0);
    // The target passes on its own, so the refusal below can only come from the link.
    EXPECT_NO_THROW(CheckSharedFolder(Path("real/data")));
    try {
        CheckSharedFolder(Path("planted/data"));
        // ADD_FAILURE records the failure without throwing, so the handler below does not see it.
        ADD_FAILURE() << "a link of another user is accepted";
    } catch (const ESharedFile &e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("\"%1\" gehört dem Benutzer nobody, weder root noch dem Benutzer dieses Programms")
                .arg(Path("planted")));
    }
    // Now the folder itself changes hands, and the same path that was accepted above is refused.
    ASSERT_EQ(chown(QFile::encodeName(Path("real")).constData(), 65534, gid_t(-1)), 0);
    EXPECT_THROW(CheckSharedFolder(Path("real/data")), ESharedFile);
}

} // namespace
