#pragma once

#include "fuzz/FuzzInputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

// The folders of a fuzz run are its own before its main (the private run every program of this folder
// links); the temporary files the target makes go into memory. Asked for in LLVMFuzzerInitialize, before
// the target writes a file.
inline void FuzzEnvironment()
{
    TempFoldersInMemory();
}

// The application object, for the targets whose units need an event loop or the application's paths.
inline void FuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// A property of the target that does not hold: the run stops here with the input that broke it.
inline void FuzzCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A file of the target's own work folder, made on first use, removed when the run ends.
inline QString FuzzWorkPath(const QString &name)
{
    static const QTemporaryDir folder;
    return QDir(folder.path()).filePath(name);
}
