#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Helpers shared by the output tests; the executable starts the web engine as the browser tests do.

// Standard output of a program of the machine (pdftotext, pdfinfo, python3); fails the test when the
// program is missing or ends with an error.
QString RunTool(const QString &program, const QStringList &arguments);
// The parts of an MHT file as Python's email package reads them (data/mime_parts.py): "type" of the
// message and "parts", each with "type", "encoding", "charset", "location", "text" and "hex".
QJsonObject MimeParts(const QString &fileName);
// A text file as the processor reads one: by its byte-order mark, Windows-1252 without one.
QString ReadText(const QString &fileName);
// The names of the files in the folder.
QStringList FilesIn(const QString &folder);
// Writes the bytes into the file; fails the test when it cannot.
void WriteFile(const QString &fileName, const QByteArray &bytes);
