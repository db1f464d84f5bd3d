#pragma once

#include <QByteArray>

// zlib on its own, for comparison in the box benchmark. Kept apart because zlib's global function
// zError clashes with the box state flag of the same name.
QByteArray ZlibCompress(const QByteArray &raw, int level);
// Expands into out, which must hold the original size; returns the size written.
unsigned long ZlibExpand(const QByteArray &packed, QByteArray &out);
