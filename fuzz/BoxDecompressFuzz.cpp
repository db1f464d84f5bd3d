// Feeds arbitrary bytes to the sample-array decoder, all at once and step by step, and checks that both
// ways agree and that a decoded curve compresses and expands to itself again.
#include "box/protocol/Compression.h"
#include "foundation/base/Exceptions.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int codec = data[0] % 6; // 5 is no codec: decoded with the fourth one
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));

    const TSamples atOnce = TDecompress(codec, bytes).Decode(0);
    TDecompress stepwise(codec);
    for (int end = 0; end < bytes.size(); end += 1 + data[0] / 8)
        stepwise.Decode(bytes, end);
    stepwise.Decode(bytes, static_cast<int>(bytes.size()) - 1);
    if (stepwise.Samples() != atOnce)
        __builtin_trap();

    if (codec >= cd1To8Bit && codec <= cd2To8Bit && atOnce.size() <= 20000) {
        try {
            TCompress compress(static_cast<TCodec>(codec), atOnce);
            const QByteArray again = compress.Encode();
            const TSamples back = TDecompress(compress.Codec(), again).Decode(0);
            if (back.size() < atOnce.size() || !std::equal(atOnce.begin(), atOnce.end(), back.begin()))
                __builtin_trap();
        } catch (const ERangeError &) {
            // A run of more than 65535 equal samples has no code.
        }
    }
    return 0;
}
