// Feeds arbitrary bytes to the frame reader as one reply after another, in the pages a device would
// deliver, through all three ways of reading and both ways of cancelling.
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Packer.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace {

// Thrown by the reader when the input is used up, so that no read waits for a time-out.
struct TEndOfInput
{
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the page cut and the way of reading; the rest is the line.
    const int cut = 1 + data[0] % kPageSize;
    const bool longReads = data[0] & 0x80;
    std::size_t pos = 1;
    const auto read = [&](TPage &page) {
        if (pos >= size)
            throw TEndOfInput();
        const int n = static_cast<int>(std::min<std::size_t>(cut, size - pos));
        std::copy_n(data + pos, n, page.begin());
        pos += n;
        return n;
    };
    // The cleaner drops the rest of the current cut in one go, so that the purge never waits for a
    // trickle of bytes.
    TUnpacker unpacker(read, [&] {
        const int n = static_cast<int>(std::min<std::size_t>(kPageSize, size - std::min(pos, size)));
        pos += n;
        return n;
    });
    try {
        for (int frame = 0; frame < 64; ++frame) {
            TSegment segment;
            try {
                if (longReads) {
                    segment.Dat[0] = static_cast<uint8_t>(frame % 9);
                    unpacker.ReadLong(0, static_cast<TJob>(frame % 24), segment);
                    QByteArray raw;
                    for (int page = 0; page < 1000 && !unpacker.ReadData(0, raw); ++page) {
                    }
                } else {
                    unpacker.ReadSegm(0, segment);
                }
                if (segment.Len > kDatensatzSize)
                    __builtin_trap();
            } catch (const ESensor &) {
                unpacker.Cancel(frame % 2 == 0);
            }
        }
    } catch (const TEndOfInput &) {
    } catch (const ESensor &) {
    }
    return 0;
}
