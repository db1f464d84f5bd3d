#pragma once

#include <cstddef>

// The most heap the process held while it lived, above what it held at its start. Measured through the
// address sanitizer's allocation hooks, which see every allocation of the process; without the sanitizer
// nothing is measured. One at a time, on one thread.
class THeapPeak
{
public:
    THeapPeak();
    ~THeapPeak();
    THeapPeak(const THeapPeak &) = delete;
    THeapPeak &operator=(const THeapPeak &) = delete;

    // Whether the build can measure at all.
    static bool Measured();
    std::size_t Peak() const;
};
