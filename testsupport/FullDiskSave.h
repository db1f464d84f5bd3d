#pragma once

#include "foundation/base/Exceptions.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// A save that meets a full disk: the file at path holds a few old bytes, and save writes more than the
// 1000 bytes that fit. The save must raise an error whose innermost message ends with the system's
// reason, and leave the old file as it was, with no temporary file beside it. The content must stay
// below 16 KB, what a buffered file keeps back until it is closed, to show a save that commits a cut file.
inline void ExpectFullDiskKeepsOldFile(const QString &path, const std::function<void(const QString &)> &save)
{
    const QByteArray old = "alt";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    QStringList messages;
    {
        const TFileSizeLimit full(1000);
        try {
            save(path);
        } catch (const std::exception &error) {
            for (const std::exception *e = &error; e; e = InnerOf(*e))
                messages << ExceptionMessage(*e);
        }
    }
    ASSERT_FALSE(messages.isEmpty()) << "the save raised no error";
    EXPECT_TRUE(messages.last().endsWith(TFileSizeLimit::Reason())) << messages.join('|').toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    const QFileInfo info(path);
    EXPECT_EQ(info.dir().entryList(QDir::Files | QDir::Hidden), QStringList{info.fileName()});
}
