/*
 * Compares the content of two streams, sizes first, then block by block.
 */
#include "templateproc/core/base/StreamUtils.h"

#include <QIODevice>

#include <algorithm>

bool StreamsEqual(QIODevice &a, QIODevice &b)
{
    constexpr qint64 BlockSize = 256;
    if (a.size() != b.size())
        return false;
    a.seek(0);
    b.seek(0);
    // 600 bytes are compared as 256, 256 and 88.
    for (qint64 left = a.size(); left > 0;) {
        const qint64 count = std::min(left, BlockSize);
        if (a.read(count) != b.read(count))
            return false;
        left -= count;
    }
    return true;
}
