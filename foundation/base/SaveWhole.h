#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Replaces the file fileName by data through a temporary file that takes its place only when every
// byte reached it, so that a full disk or the file size limit leaves the old file as it was. Nothing
// on success, else the system's reason ("No space left on device", "File too large"). Any thread.
std::optional<QString> SaveWhole(const QString &fileName, QByteArrayView data);
