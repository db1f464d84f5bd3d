#pragma once

#include <QString>

// The path with text inserted before its extension ("page.htm", "-1": "page-1.htm"); a path whose last
// dot lies before its last "/", "\" or ":" has no extension and gets the text at its end.
QString InsertBeforeExt(const QString &path, const QString &text);
// The size of the first file that the name (wildcards "*" and "?" allowed in the file name) matches; 0
// when none does.
qint64 FileSizeOf(const QString &fileName);
