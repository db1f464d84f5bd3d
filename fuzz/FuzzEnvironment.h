#pragma once

#include "fuzz/FuzzInputFile.h"
#include "testsupport/TempEnvironment.h"

#include <QCoreApplication>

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
