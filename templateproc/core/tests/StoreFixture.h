#pragma once

#include "templateproc/core/importers/Zep.Importers.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Store.h"

#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

// A store over a session whose template and source folder is a fresh temporary folder.
class StoreFixture : public testing::Test
{
public:
    // The serialised node, without formatting.
    static QString Xml(const xmlNode *node);

protected:
    StoreFixture();
    ~StoreFixture() override;

    // Writes the file into the temporary folder and answers its full name.
    QString Write(const QString &name, const QByteArray &content) const;
    // The serialised imports: every child of the store's root after the system element.
    QString Imports();
    // The serialised catalogue entries.
    QString Toc();
    // The text dispatch's importer class for a source text; "none" for no importer.
    QString ClassOf(const QString &text);

    QTemporaryDir dir;
    TSession session;
    TStore store{session, BuiltinImporters()};
};

// Shows texts readably in the messages of failed expectations.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
