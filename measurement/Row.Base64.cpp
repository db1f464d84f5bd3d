/*
 * Decodes by table lookup on two paths: whole groups of four characters while no bits are pending,
 * and single characters otherwise. Both write through the same output pointer, and the buffer is
 * cut to what was written.
 */
#include "measurement/Row.Base64.h"

#include <array>
#include <cstdint>

namespace {

// The six bits of each character of the alphabet, -1 for every other byte.
constexpr std::array<std::int8_t, 256> Sextets = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

} // namespace

QByteArray DecodeBase64(QByteArrayView text)
{
    // Every character gives at most six bits.
    QByteArray bytes(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    auto *out = reinterpret_cast<std::uint8_t *>(bytes.data());
    const auto *in = reinterpret_cast<const std::uint8_t *>(text.data());
    const std::uint8_t *const end = in + text.size();
    // The bits read but not yet given out, count of them below eight.
    std::uint32_t pending = 0;
    int count = 0;
    while (in < end) {
        // A line end is passed over singly and leaves count at 0, so the fast path resumes right
        // behind it.
        if (count == 0 && end - in >= 4) {
            const int first = Sextets[in[0]];
            const int second = Sextets[in[1]];
            const int third = Sextets[in[2]];
            const int fourth = Sextets[in[3]];
            // -1 has its sign bit set, so one foreign character makes the whole combination
            // negative.
            if ((first | second | third | fourth) >= 0) {
                // "TWFu" gives 19, 22, 5 and 46, joined to 0x4D616E, the bytes of "Man".
                const auto word =
                    static_cast<std::uint32_t>(first << 18 | second << 12 | third << 6 | fourth);
                out[0] = static_cast<std::uint8_t>(word >> 16);
                out[1] = static_cast<std::uint8_t>(word >> 8);
                out[2] = static_cast<std::uint8_t>(word);
                out += 3;
                in += 4;
                continue;
            }
        }
        const int sextet = Sextets[*in++];
        if (sextet < 0)
            continue;
        // For "TWE=" the T and W make 1238 with 12 bits: 77 goes out and 6 stays pending in 4
        // bits. E makes 388 with 10 bits: 97 goes out, and the last 2 bits are dropped.
        pending = pending << 6 | static_cast<std::uint32_t>(sextet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *out++ = static_cast<std::uint8_t>(pending >> count);
            pending &= (1u << count) - 1;
        }
    }
    bytes.truncate(reinterpret_cast<char *>(out) - bytes.data());
    return bytes;
}
