#pragma once

#include <QString>

#include <ostream>

class QTextDocument;

// A text document as one line per paragraph and per run of text, with everything the RTF codec keeps:
// paragraph alignment, indents and list, and per run the font, size, colours and styles. Two documents
// that the codec should not tell apart have the same outline.
QString DocumentOutline(const QTextDocument &document);

// Texts in test failures as UTF-8 instead of bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
