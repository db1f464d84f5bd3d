// Linked as an object into every program that runs the project's code without being a test (the
// benchmarks, the fuzz targets and their seed generators): before its main runs, HOME, the XDG folders
// (where the user and machine hives lie) and the common data folder point into a temporary folder of the
// run, as TestMain does for the tests, so that nothing such a program does reaches the machine's shared
// files or the user's own. Nothing calls into it: its one object does its work by being made.
#include "testsupport/TempEnvironment.h"

namespace {
const TempEnvironment Environment;
} // namespace
