#pragma once

#include <QString>

// The MIME type of a file by its name as a browser needs it: the type of its processor file type, and for
// the files of web pages that those leave without one (style sheets, scripts, SVG, icons, metafiles)
// their usual type; empty for the others.
QString WebContentType(const QString &fileName);
