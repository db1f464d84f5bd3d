#pragma once

#include <QString>

// Moves a file to a new path without ever losing it: an existing target is an error and is left alone
// (even when it appears while the move runs); within one file system the file is renamed; across file
// systems it is copied into a new file, the copy is flushed to disk, and only then the source is removed.
// A failed copy removes what it wrote and leaves the source as it was. Failures raise EMorvellant
// naming both paths. The target's folder must exist.
void MoveFileNoReplace(const QString &source, const QString &target);
