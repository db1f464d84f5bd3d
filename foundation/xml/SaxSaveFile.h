#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes fileName through a temporary file (QSaveFile) that replaces it only after write returned
// and everything reached the disk; when write raises or the file cannot be written, the old file
// stays as it was and an Exception names the file.
void SaveXmlFile(const QString &fileName, const std::function<void(QIODevice &)> &write);
