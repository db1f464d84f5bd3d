#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <optional>

// Writes every byte of data to device. A file takes what fits when the disk fills or the file reaches
// its size limit and answers the rest without an error of its own, so that its errorString() says
// "Unknown error"; the rest is written again, and that write fails with the system's reason ("No space
// left on device", "File too large"), which errorString() then gives. False when not every byte was
// written; any thread that owns the device.
bool WriteAll(QIODevice &device, QByteArrayView data);

// Replaces the file fileName by data through a temporary file that takes its place only when every
// byte reached it, so that a full disk or the file size limit leaves the old file as it was. Nothing
// on success, else the system's reason. Any thread.
std::optional<QString> SaveWhole(const QString &fileName, QByteArrayView data);
