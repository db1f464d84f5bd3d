#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The bytes of Base64 text, decoded as QByteArray::fromBase64 decodes them (every character outside
// the alphabet, line ends and '=' among them, is passed over; bits that do not fill a byte are
// dropped), but four characters at a time where four in a row belong to the alphabet: the codec bytes
// of a row stand in a measurement file as lines of Base64 a megabyte long.
QByteArray DecodeBase64(QByteArrayView text);
