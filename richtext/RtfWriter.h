#pragma once

#include <QByteArray>

class QTextDocument;

// The document as RTF in the code page Windows-1252, in the form a rich edit writes: a font table with the
// document's default font first, a colour table, then per paragraph its alignment, indents and list
// membership (bullet or numbered, in the "\pn" form with the item's text for readers without lists) and the
// text in runs of equal character format (font, size, colours, bold, italic, underline, strike-out, raised or
// lowered). Characters the code page cannot hold are written as "\uN" with "?" as the fallback. Every
// paragraph ends with "\par", so ReadRtf gives the same paragraphs back. Pictures and tables are not written;
// the text of table cells is. Call on the thread that owns document.
QByteArray WriteRtf(const QTextDocument &document);
