#pragma once

#include <QString>

// One line of plain text from RTF for one-line displays: every "\'xx" decoded through the text's code
// page ("\ansicpg", else Windows-1252) and every "\uN" taken with its fallback dropped, font groups
// removed, control words removed up to the next blank (or up to a character beyond ASCII), line ends,
// ";" and braces made blanks, trimmed; " " when nothing is left.
QString RtfToPlainText(const QString &rtf);
