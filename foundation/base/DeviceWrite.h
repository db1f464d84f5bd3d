#pragma once

#include <QByteArrayView>
#include <QIODevice>

// Writes every byte of data to device. A file takes what fits when the disk fills or the file reaches
// its size limit and answers the rest without an error of its own, so that its errorString() says
// "Unknown error"; the rest is written again, and that write fails with the system's reason ("No space
// left on device", "File too large"), which errorString() then gives. False when not every byte was
// written; any thread that owns the device.
bool WriteAll(QIODevice &device, QByteArrayView data);
