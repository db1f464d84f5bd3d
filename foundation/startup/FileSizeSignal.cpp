// Every program of the project ignores SIGXFSZ from its start: under a file-size limit (ulimit -f) the
// signal would end the program in the middle of a save; ignored, the write fails as on a full disk and
// the save reports its error. The build links this file into every executable it makes (the program,
// the test programs, benchmarks and fuzz targets), so no start-up code has to remember it.
#include <csignal>

namespace {

[[maybe_unused]] const bool FileSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

} // namespace
