#pragma once

#include "fuzz/FuzzInputFile.h"
#include "testsupport/TempEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

// The folders of a fuzz run are its own, as the tests' are: home, configuration (with the user and the
// machine hive), data, cache and the common data folder lie in a temporary folder of the run, never the
// machine's own. The temporary folders go into memory first, so that the run's folder lies there too.
// Asked for in LLVMFuzzerInitialize, before anything reads a folder.
inline void FuzzEnvironment()
{
    TempFoldersInMemory();
    static const TempEnvironment environment;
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
