#pragma once
// Steps the program tests take in the program they started, over its DDE topic "System".
#include "program/tests/RunningProgram.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The macro with one text argument in quotes: [Macro("text")].
QString Quoted(const QString &macro, const QString &text);
// A file that exists and has stopped growing.
bool Written(const QString &fileName);
// The text of a PDF file, read back with poppler's pdftotext; empty where it cannot be read.
QString PdfText(const QString &fileName);
// The first value of the query on a connection of the test's own to the SQLite database file.
QVariant SqliteScalar(const QString &file, const QString &sql);
// Opens the measuring window on the simulated box with the "Measure" macro, measures once (stopping the run
// unless it ended by itself) and files the measurement into the main window's measurement.
void MeasureOnce(TRunningProgram &program);
// The shared data folder of the started program.
QString DataFolder();
// The result database "Werk.sqlite" in the shared data folder, made with its tables, then given the rows (SQL
// statements), and stored as the connection the program opens at start; answers its file.
QString MakeResultDataBase(const QStringList &rows);
