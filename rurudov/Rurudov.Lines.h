#pragma once

#include <QString>
#include <QStringList>

// Builds a text from a template in which "%n" (one or more ASCII digits, read whole as a decimal
// number, leading zeros included) stands for line n - base of lines, counted from 0. A placeholder of
// a line that does not exist disappears; a "%" without a digit after it stays. Inserted lines are not
// scanned again. A digit run too large for a 32-bit signed integer raises EConvertError.
QString ExpandLineTemplate(const QString &lineTemplate, const QStringList &lines, int base);
