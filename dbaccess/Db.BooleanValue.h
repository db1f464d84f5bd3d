#pragma once

#include <QVariant>

// The value of a Boolean column as the drivers hand it out, read as a Boolean: SQLite gives integers,
// ODBC Booleans or digits, and Qt's MySQL driver gives a BIT(1) as a string of its one raw byte, which
// read as a text would be true for both values. Null stays Null. Every reader of Boolean columns goes
// through here, so no driver's form is decoded in more than one place.
QVariant BooleanValue(const QVariant &value);
