#pragma once

#include <QString>
#include <cstdint>

// A file version as the version resource of a module holds it.
struct TVersion
{
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Revis = 0;
    std::uint16_t Build = 0;

    friend bool operator==(const TVersion &, const TVersion &) = default;
};

// "%d.%.2d.%d.%d" when Revis is not 0, else "%d.%.2d.%d" (Major, Minor, Build).
QString VersionToStr(const TVersion &version);

// Parses "a.b", "a.b.c" or "a.b.c.d"; with three parts the third is the build and Revis stays 0.
// Every field starts at 0; numbers that are missing or unreadable leave their field 0.
void StrToVersion(const QString &text, TVersion &version);

// The version resource of a module file (an ELF executable or shared library carrying the section
// that morv_version_resource() adds). An empty path means the program's own executable, read once. A file
// without a version resource gives false and an all-zero version.
bool ReadModuleVersion(const QString &modulePath, TVersion &version);

// "%d.%.2d.%d.%d" of the module's version resource; empty when it has none.
QString GetFileVersionText(const QString &modulePath = QString());

// "%d.%.2d.%d" (Major, Minor, Build) of the module's version resource; empty when it has none.
QString GetShortVersionText(const QString &modulePath = QString());

// Exported so that the program and a plug-in can ask each other's version: fills Version from the
// version resource of the module this code is linked into; all zero when it has none.
extern "C" void GetFileVersion(TVersion *version);
