#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArrayView>

class QTextDocument;

// RTF bytes that cannot be read as a document.
class ERtfError : public Exception
{
public:
    using Exception::Exception;
};

// The deepest nesting of groups the reader follows; rich edits and word processors stay far below it.
inline constexpr int RtfMaxDepth = 500;

// Reads RTF into document, replacing its content. Understood: the font and colour tables, fonts, sizes,
// colours (text and background), bold, italic, underline, strike-out, raised and lowered text, paragraph
// alignment and indents, bullet and numbered lists (the rich edit's "\pn" form and the word processors' list
// tables), line breaks and tabs, "\'xx" characters in the code page of the document or of their font, "\uN"
// characters (their fallback is skipped) and the named special characters. Groups a reader may skip
// ("\*", pictures, objects, style sheet, document information, headers and footers) are skipped; unknown
// control words are ignored.
//
// Any bytes are safe: unbalanced groups, unknown control words and huge numbers give the best document the
// bytes allow. Throws ERtfError, leaving the document empty, when the bytes do not start an RTF document
// ("{\rtf") or nest groups deeper than RtfMaxDepth. Call on the thread that owns document.
void ReadRtf(QByteArrayView rtf, QTextDocument &document);
