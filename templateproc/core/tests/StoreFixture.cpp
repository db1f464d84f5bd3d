/*
 * Sets up a store in a temporary folder and turns its tree into text, so that tests can compare
 * whole subtrees as strings. The constructor sets the path before Init, and the destructor's Done
 * closes what Init began.
 */
#include "templateproc/core/tests/StoreFixture.h"

#include <QFile>

#include <libxml/tree.h>

StoreFixture::StoreFixture()
{
    session.TemplatePath().SetByCall(dir.path());
    store.Init();
}

StoreFixture::~StoreFixture()
{
    store.Done();
}

QString StoreFixture::Write(const QString &name, const QByteArray &content) const
{
    const QString fileName = dir.filePath(name);
    QFile file(fileName);
    // An ASSERT would not compile in a function that returns a value, so a failed open is reported
    // and the function goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return fileName;
}

QString StoreFixture::Xml(const xmlNode *node)
{
    xmlBuffer *buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, const_cast<xmlNode *>(node), 0, 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

QString StoreFixture::Imports()
{
    QString text;
    // The system element is skipped by its pointer, so an import of the same name would still be
    // listed.
    for (const xmlNode *child = store.Document().DocumentElement()->children; child; child = child->next)
        if (child != store.SysNode())
            text += Xml(child);
    return text;
}

QString StoreFixture::Toc()
{
    QString text;
    for (const xmlNode *child = store.SysNode()->children; child; child = child->next)
        text += Xml(child);
    return text;
}

QString StoreFixture::ClassOf(const QString &text)
{
    const std::unique_ptr<TImport> import = store.CreateTextImport(text);
    return import ? import->ClassName() : QStringLiteral("none");
}
