#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// Path and file-information helpers. Paths are Linux paths: "/" separates folders.

// File attributes in the numbering the stored file records use.
enum : std::uint32_t
{
    faReadOnly = 0x01,
    faHidden = 0x02,
    faDirectory = 0x10,
    faNormal = 0x80,
    faSymLink = 0x400,
};

// Facts about one file; times are day counts since 1899-12-30 in local time, 0 when unknown.
struct TFileProperties
{
    std::uint32_t Attributes = 0;
    double CreationTime = 0;
    double WriteTime = 0;
    double LastAccessTime = 0;
    std::int64_t FileSize = 0;

    friend bool operator==(const TFileProperties &, const TFileProperties &) = default;
};

// The file name without folder and without its extension.
QString ExtractBareFileName(const QString &path);
// The folder part without the final "/"; "/" itself for a file in the root.
QString ExtractFolder(const QString &path);
// The path without the extension of its file name.
QString StripFileExt(const QString &path);
// True for an empty text and for every path that does not start with "/".
bool IsRelativePath(const QString &path);
// One step of shortening a displayed path from the front: the head up to and including the first
// "/" becomes ".. " (true); without a "/" a leading ".. " is removed (false).
bool ShortenPathHead(QString &path);

// A local date-time as day count since 1899-12-30 in the two-second steps of stored file times;
// 0 for an invalid time or one outside the years 1980 to 2107.
double FileTimeToDays(const QDateTime &time);

// The first directory entry matching path (its file name may hold the wildcards * and ?): fills
// properties and answers true; false when nothing matches.
bool GetFileTimes(const QString &path, TFileProperties &properties);
// A match exists and its size is 0.
bool IsFileEmpty(const QString &path);
// A match exists and is no directory.
bool IsPlainFile(const QString &path);
