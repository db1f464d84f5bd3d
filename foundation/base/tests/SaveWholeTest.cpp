/*
 * Checks that a file is either saved completely or left as it was. SaveWhole reports failure by
 * returning a text, while SaveComponentText throws; the cases for a full disk run both through the
 * same helper.
 */
#include "foundation/base/SaveWhole.h"
#include "foundation/base/ClassesX.ComponentText.h"
#include "foundation/base/Exceptions.h"
#include "testsupport/FullDiskSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns the returned error into an exception, since a callback returning void has no other way to
// report the failure to its caller.
void Save(const QString &path, const QByteArray &data)
{
    if (const auto error = SaveWhole(path, data))
        throw Exception(*error);
}

} // namespace

TEST(SaveWhole, WritesEveryByteAndReplacesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ganz.bin"));
    // The path stays the same, so the second and third rounds replace an existing file; the first
    // also shows that empty data is saved without an error.
    for (const qsizetype size : {0, 5000, 100000}) {
        QByteArray data(size, Qt::Uninitialized);
        // The pattern steps by 7 and repeats only after 256 bytes, so a lost or shifted piece
        // would usually show in the comparison.
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char(i * 7);
        EXPECT_EQ(SaveWhole(path, data), std::nullopt);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), data);
    }
    // The missing folder is reported through the return value and is not created.
    const auto error = SaveWhole(dir.filePath(QStringLiteral("fehlt/ganz.bin")), "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
}

// A disk that fills up while the file is written: below and above what a buffered file keeps back,
// and through a text stream.
TEST(SaveWhole, AFullDiskLeavesTheOldFileIntact)
{
    const struct
    {
        const char *Name;
        std::function<void(const QString &)> Save;
    } cases[] = {
        {"below the file's buffer", [](const QString &path) { Save(path, QByteArray(5000, 'a')); }},
        {"above the file's buffer", [](const QString &path) { Save(path, QByteArray(100000, 'b')); }},
        {"the text of a component tree",
         [](const QString &path) {
             QObject root;
             root.setObjectName(QStringLiteral("Layout"));
             // The children belong to root and are deleted along with it.
             for (int i = 0; i < 100; ++i)
                 (new QObject(&root))->setObjectName(QStringLiteral("Teil%1").arg(i));
             SaveComponentText(root, path);
         }},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectFullDiskKeepsOldFile(dir.filePath(QStringLiteral("datei.txt")), c.Save);
    }
}
