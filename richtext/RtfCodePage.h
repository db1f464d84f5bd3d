#pragma once

#include <QByteArrayView>
#include <QString>

// The code pages of RTF text: the document's "\ansicpg" and the "\fcharset" of each font.

// Windows-1252, the code page of documents that name none.
inline constexpr int RtfDefaultCodePage = 1252;

// The code page of a font's character set ("\fcharsetN"); 0 for the ANSI character set and those without a
// code page of their own (the symbol fonts), whose bytes count in the document's code page.
int CodePageOfCharset(int charset);

// The bytes as text in the code page: one character per byte in single-byte code pages, a lead and a
// trail byte per character in the East Asian ones. Bytes the code page leaves undefined become U+FFFD;
// a code page that is not known here is read as Windows-1252.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

// The Windows-1252 byte of a character, or -1 when the code page cannot hold it.
int Win1252ByteOf(char16_t ch);
