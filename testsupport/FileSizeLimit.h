#pragma once

#include <QString>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

// While it lives, no file of this process may grow beyond the limit: writes beyond it fail as on a
// full disk (SIGXFSZ is ignored meanwhile).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    // What the system says of a write beyond the limit ("File too large"); a save that fails on it
    // ends its message with this.
    static QString Reason() { return qt_error_string(EFBIG); }
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};
