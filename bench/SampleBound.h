#pragma once

// The bound of a load of samples: the least that any load must do beyond reading its input, which is
// writing every sample as a value into memory of its own. The loaders keep samples as doubles, four
// times the bytes of a stored 16-bit sample, and prepare such blocks as the bound does here.
#include "AlternateTiming.h"
#include "measurement/Row.Prefault.h"
#include "measurement/Rows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace BenchTiming {

// The values of every channel of the rows.
inline std::size_t SampleCount(const TRows &rows)
{
    std::size_t count = 0;
    for (int r = 0; r < rows.Count(); ++r) {
        count += static_cast<std::size_t>(rows[r].F().Len());
        if (const TFileRow *travel = rows[r].S())
            count += static_cast<std::size_t>(travel->Len());
    }
    return count;
}

// A new block for count values, prepared as the loaders prepare theirs.
inline std::unique_ptr<double[]> NewValues(std::size_t count)
{
    std::unique_ptr<double[]> values(new double[count]);
    PrefaultForWrite(values.get(), count * sizeof(double));
    return values;
}

// Seconds of a plain loop that writes count samples, taken from the 16-bit digits of input, as doubles
// into a new block (processor time).
inline double WriteSamples(const QByteArray &input, std::size_t count)
{
    return Seconds(TClock::Cpu, [&] {
        const std::unique_ptr<double[]> values = NewValues(count);
        const char *digits = input.constData();
        const std::size_t available = static_cast<std::size_t>(input.size()) / sizeof(std::int16_t);
        for (std::size_t i = 0; i < count && available > 0;) {
            const std::size_t run = std::min(available, count - i);
            for (std::size_t d = 0; d < run; ++d) {
                std::int16_t digit = 0;
                std::memcpy(&digit, digits + d * sizeof digit, sizeof digit);
                values[i + d] = digit;
            }
            i += run;
        }
        benchmark::DoNotOptimize(values.get());
        benchmark::ClobberMemory();
    });
}

} // namespace BenchTiming
