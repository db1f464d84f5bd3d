#include "foundation/base/HandOver.h"

#if defined(__SANITIZE_THREAD__)
#define MORV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORV_THREAD_SANITIZER 1
#endif
#endif

#ifdef MORV_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>

// The sanitizer's interface takes the token as a plain address: it only keys a clock by it.
void HandOver(const void *queue)
{
    __tsan_release(const_cast<void *>(queue));
}

void TakeOver(const void *queue)
{
    __tsan_acquire(const_cast<void *>(queue));
}
#else
void HandOver(const void *)
{}

void TakeOver(const void *)
{}
#endif
