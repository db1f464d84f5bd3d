// Entry point of every test executable: a Qt application object exists for the whole run, and every
// folder the program would write to points into a temporary folder of this run.
#include "testsupport/TempEnvironment.h"

#include <QCoreApplication>
#ifdef MORV_TEST_GUI
#include <QApplication>
#endif
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    TempEnvironment environment;
#ifdef MORV_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
