/*
 * Gives the output tests their ways of looking at files from outside: external programs run to
 * their end, an archive taken apart by a Python script, a text decoded, a folder listed. Failures
 * inside are reported as gtest expectations.
 */
#include "OutputTestSupport.h"

#include "foundation/base/StreamToText.h"
#include "templateproc/browser/tests/EngineTestSetup.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

QString RunTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing";
    QProcess process;
    process.start(path, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // The error output is read only when the exit code is not 0.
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
    // ASSERT leaves only this function, so the calling test goes on after a failed open. The bytes
    // are flushed when file is destroyed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}
