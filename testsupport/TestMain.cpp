// Entry point of every test executable: a Qt application object exists for the whole run, and every
// folder the program would write to points into a temporary folder of this run.
#include "testsupport/TempEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    TempEnvironment environment;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
