#pragma once

#include <QByteArray>
#include <QString>

// The embedded description of the result database's schema "MorvelData" (long layout of the schema
// documents) and the name of its language files.

// The document text of the embedded resource "MorvelData".
QByteArray MorvelDataSchemaXml();

// "MorvelData.Local_en.xml" for the language "en": the language file that replaces the schema's
// captions and help texts, looked for by the database loader.
QString MorvelDataLocalFileName(const QString &language);
