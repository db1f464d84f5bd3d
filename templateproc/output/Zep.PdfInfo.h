#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the document information of a written PDF says.
struct TPdfInfo
{
    QString Title;
    QString Producer;
    QDateTime CreationDate;
};

// The PDF with its document information replaced by info, as an incremental update: a new information
// dictionary, a cross-reference section for it and a trailer that points to it, appended after the
// file's end, so the bytes the engine wrote stay as they are. A file whose last trailer cannot be read
// raises EZelError "Die PDF-Datei kann nicht ergänzt werden".
QByteArray AddPdfInfo(const QByteArray &pdf, const TPdfInfo &info);
