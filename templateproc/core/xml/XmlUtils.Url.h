#pragma once

#include <QByteArray>
#include <QString>

// What a URL gave: its bytes, or why there are none.
struct TUrlContent
{
    bool Ok = false;
    bool NotFound = false; // the address names nothing (no file, no resource, HTTP 404 or 410)
    QByteArray Data;
    QString Error; // the German reason when not Ok
};

// Default time-out of reading a URL, in milliseconds.
inline constexpr int DefaultUrlTimeout = 30000;

// Reads a URL synchronously: the caller waits until the whole content is there, the request failed or
// timeoutMs passed (the calling thread's events are served meanwhile, so it needs a Qt application
// object for network URLs). Schemes: "file://" a local file, "http://" and "https://" over the network,
// "res://MODULE/NAME" the resource NAME that the module MODULE (its file name without folder and
// extension) carries in the program's resources at ":/MODULE/NAME". Others are refused.
TUrlContent ReadUrl(const QString &url, int timeoutMs = DefaultUrlTimeout);

// A local file, read and reported the same way.
TUrlContent ReadLocalFile(const QString &fileName);

// The resource path ":/MODULE/NAME" of a module's resource.
QString ModuleResourcePath(const QString &module, const QString &name);
