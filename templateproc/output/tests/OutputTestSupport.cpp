#include "OutputTestSupport.h"

#include "foundation/base/StreamToText.h"
#include "templateproc/browser/BrowserUtils.Engine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The engine reads its switches when the application object is made, which the common test main does
// after the static objects of the executable.
const bool HeadlessEngine = [] {
    PrepareHeadlessEngine();
    return true;
}();

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The engine frees some of its own objects with another size than it made them with, and keeps others
// (and font caches) until the process ends: inside the engine's libraries, not in this project's code.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

QString RunTool(const QString &program, const QStringList &arguments)
{
    EXPECT_TRUE(HeadlessEngine);
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing";
    QProcess process;
    process.start(path, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QJsonObject MimeParts(const QString &fileName)
{
    return QJsonDocument::fromJson(
               RunTool(QStringLiteral("python3"), {QStringLiteral(MORV_TEST_DATA "/mime_parts.py"), fileName})
                   .toUtf8())
        .object();
}

QString ReadText(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    EXPECT_TRUE(file->open(QIODevice::ReadOnly)) << fileName.toStdString();
    return StreamToText(std::move(file));
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}
