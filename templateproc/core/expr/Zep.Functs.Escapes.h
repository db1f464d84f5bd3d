#pragma once

#include <QString>

// The escapes of expression texts, shared by the parser and the items that give their text back.
namespace Functs {

// ":", "{", "|" and "}": the characters that a "\" before them makes literal.
bool IsEscapable(QChar c);
// The text without each "\" that stands directly before ":", "{", "|" or "}".
QString Unescaped(const QString &text);

} // namespace Functs
