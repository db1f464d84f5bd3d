#pragma once

#include "foundation/base/Exceptions.h"

#include <QString>
#include <QVariant>

// The basics every part of the model-view framework shares: its exception, the two kinds of "no value"
// in a variant, the main-thread rule and the one-argument format texts of entry types.
//
// A QVariant stands for a value of a field. Unassigned (an invalid QVariant) means the data set
// delivered nothing at all; Null (a QVariant holding std::nullptr_t) means it delivered an empty value.
// The two are kept apart everywhere: an entry remembers whether its field was Unassigned (IsEmpty) even
// though it stores Null for both.

class EMvcError : public Exception
{
public:
    using Exception::Exception;
};

QVariant VarNull();
bool VarIsNull(const QVariant &value);
// Unassigned: nothing delivered.
bool VarIsEmpty(const QVariant &value);
bool VarIsNullOrEmpty(const QVariant &value);
// A string whose text is empty, Null and Unassigned are all "no text".
bool VarIsEmptyText(const QVariant &value);
// Same type and same value; lists compare element by element.
bool VarSameValue(const QVariant &left, const QVariant &right);
// The integer of a number or of a text that is a number; EMvcError for anything else.
qint64 VarToInt(const QVariant &value);
// A number, or a text that is a number.
bool VarIsNumeric(const QVariant &value);

// The model is used by the main thread only: any other thread raises EMvcError. A worker hands its
// request over with a queued call instead (TBaseAgent::PostLoad).
void CheckMainThread();

// Formats one value with a format text of the classic printf kind: "%s", "%d", "%x", "%X", "%u", "%f",
// "%g", "%e", each with optional "-" or "0", width and ".precision"; "%%" is a percent sign. Real numbers are
// written in the user's locale. A format text that
// is not understood raises EMvcError naming it.
QString FormatValue(const QString &format, const QVariant &value);
