#pragma once

#include "templateproc/zep/Zep.Options.h"

#include <QVariant>

class TDocument;
class TOutput;
class TSession;
class TSource;

// The parts of a processor that its options read and write.
struct TOptionParts
{
    TSession &Session;
    TSource &Source;
    TDocument &Document;
    TOutput &Output;
};

// An option's value, read from the parts. An option that cannot be read raises EZelError "Die Option "%s"
// kann nicht gelesen werden", a number that is no option "Die Option %d ist nicht definiert".
QVariant ReadOption(const TOptionParts &parts, TOption option);
// Writes an option's value into the parts. An option that cannot be written raises EZelError "Der Option
// "%s" kann kein Wert zugewiesen werden", a number that is no option "Die Option %d ist nicht definiert".
void WriteOption(const TOptionParts &parts, TOption option, const QVariant &value);
