#include "foundation/base/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SpecialFolders, ProgramAndUserFolders)
{
    QString path = QStringLiteral("old");
    ASSERT_TRUE(GetSpecialFolder(sfProgramFolder, false, path));
    EXPECT_EQ(path, QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());

    ASSERT_TRUE(GetSpecialFolder(sfUserAppData, true, path));
    EXPECT_EQ(path, QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")));
}

TEST(SpecialFolders, CommonFolderFollowsItsVariableAndIsCreatedOnRequest)
{
    const QByteArray saved = qgetenv(CommonDataVariable);
    QTemporaryDir dir;
    const QString common = dir.filePath(QStringLiteral("gemeinsam/daten"));
    qputenv(CommonDataVariable, common.toLocal8Bit());

    QString path = QStringLiteral("old");
    EXPECT_FALSE(GetSpecialFolder(sfCommonAppData, false, path)); // missing and not to be created
    EXPECT_TRUE(path.isEmpty());
    ASSERT_TRUE(GetSpecialFolder(sfCommonAppData, true, path));
    EXPECT_EQ(path, common);
    EXPECT_TRUE(QFileInfo(common).isDir());

    // A folder that cannot be created: a plain file stands in its way.
    QFile blocker(dir.filePath(QStringLiteral("datei")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    qputenv(CommonDataVariable, (blocker.fileName() + QStringLiteral("/sub")).toLocal8Bit());
    EXPECT_FALSE(GetSpecialFolder(sfCommonAppData, true, path));
    EXPECT_TRUE(path.isEmpty());
    // The program's folder keeps its place there (it fell back to "/Quarnetix/Morvellant/", and a file
    // database of an administrator was made in the root folder).
    EXPECT_EQ(ProgramDataFolder(sfCommonAppData),
              blocker.fileName() + QStringLiteral("/sub/Quarnetix/Morvellant/"));

    qputenv(CommonDataVariable, common.toLocal8Bit());
    EXPECT_EQ(ProgramDataFolder(sfCommonAppData), common + QStringLiteral("/Quarnetix/Morvellant/"));

    qputenv(CommonDataVariable, saved);
}
