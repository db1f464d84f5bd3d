// The timed lock of the standard library as the thread sanitizer sees it, linked into the test executables of
// the thread sanitizer's build (MORV_TSAN) and nowhere else.
//
// libstdc++ takes a timed mutex with a deadline on the steady clock through pthread_mutex_clocklock, which
// the sanitizer's run-time does not intercept: every monitor (foundation/base/Monitor.h) would look unlocked
// to it, and each access it guards would be reported as a race. Defined in the executable, this function
// takes the place of the C library's for every call the executable makes, and waits through
// pthread_mutex_timedlock, which the run-time intercepts. The deadline is carried over to the real-time clock
// that call waits on; a change of the system time meanwhile shifts it, which a test run does not meet.
#include <pthread.h>
#include <time.h>

namespace {
constexpr long NanosPerSecond = 1000000000L;

timespec RealTimeDeadline(clockid_t clock, const timespec &deadline)
{
    timespec now{};
    clock_gettime(clock, &now);
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    real.tv_sec += deadline.tv_sec - now.tv_sec;
    real.tv_nsec += deadline.tv_nsec - now.tv_nsec;
    while (real.tv_nsec < 0) {
        real.tv_nsec += NanosPerSecond;
        --real.tv_sec;
    }
    while (real.tv_nsec >= NanosPerSecond) {
        real.tv_nsec -= NanosPerSecond;
        ++real.tv_sec;
    }
    return real;
}
} // namespace

extern "C" int pthread_mutex_clocklock(pthread_mutex_t *mutex, clockid_t clock,
                                       const timespec *deadline) noexcept
{
    if (clock == CLOCK_REALTIME)
        return pthread_mutex_timedlock(mutex, deadline);
    const timespec real = RealTimeDeadline(clock, *deadline);
    return pthread_mutex_timedlock(mutex, &real);
}
