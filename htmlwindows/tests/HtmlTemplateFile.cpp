/*
 * Writes the tests' template pages as UTF-8 markup that declares the prefix zel, used by the
 * zel:content attributes in their bodies.
 */
#include "htmlwindows/tests/HtmlTemplateFile.h"

#include <QFile>

#include <gtest/gtest.h>

std::string S(const QString &text)
{
    return text.toStdString();
}

QString WriteTemplate(const QTemporaryDir &dir, const QString &name, const QString &title,
                      const QString &body)
{
    const QString fileName = dir.filePath(name);
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Title and body go in unescaped, so both must already be valid markup.
    file.write(QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                              "<title>%1</title></head><body>%2</body></html>")
                   .arg(title, body)
                   .toUtf8());
    return fileName;
}
