#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The macros that other programs send to the topic "System" of the program's DDE service: one macro
// per request, written "[Command]" or "[Command(Argument)]" with the argument a text in double quotes
// or an integer; inside the quotes a double quote is written twice (MacroText), so that any text
// without a line break can be sent. Reading one is apart from running it, so that what a client sent
// can be read without a main window.

struct TMacro
{
    QString Command;
    // The quoted argument; empty when there is none.
    QString Text;
    // The unquoted argument as an integer; 0 when there is none or it is not an integer.
    int Number = 0;
};

// The text as a quoted argument: in double quotes, each double quote inside doubled.
QString MacroText(const QString &text);

// The macro of the first line (the other lines do not count); nullopt when there are no lines or the
// first has no "]" after its "[".
std::optional<TMacro> ParseMacro(const QStringList &lines);
