#include "templateproc/markdown/tests/MdHeapPeak.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, std::size_t),
                                              void (*freeHook)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *pointer);
}
#endif

namespace {

std::atomic<bool> Active{false};
// Bytes allocated since the start minus bytes freed (frees of older blocks make it negative).
std::atomic<long long> Current{0};
std::atomic<long long> Highest{0};

#if defined(__SANITIZE_ADDRESS__)
void OnMalloc(const volatile void *, std::size_t size)
{
    if (!Active.load(std::memory_order_relaxed))
        return;
    const long long now = Current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long highest = Highest.load();
    while (now > highest && !Highest.compare_exchange_weak(highest, now)) {
    }
}

void OnFree(const volatile void *pointer)
{
    if (Active.load(std::memory_order_relaxed))
        Current.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
}

// Hooks cannot be taken out again: they are installed once and stay idle while no measurement runs.
const bool Installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#else
const bool Installed = false;
#endif

} // namespace

THeapPeak::THeapPeak()
{
    Current = 0;
    Highest = 0;
    Active = true;
}

THeapPeak::~THeapPeak()
{
    Active = false;
}

bool THeapPeak::Measured()
{
    return Installed;
}

std::size_t THeapPeak::Peak() const
{
    return static_cast<std::size_t>(Highest.load());
}
