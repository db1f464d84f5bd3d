/*
 * Runs zlib's one-call compression and expansion on QByteArray buffers.
 */
#include "ZlibCodec.h"

#include <zlib.h>

QByteArray ZlibCompress(const QByteArray &raw, int level)
{
    // compressBound gives the worst case for this input size; compress2 then lowers size to the
    // bytes used, and out shrinks to that.
    QByteArray out(static_cast<int>(compressBound(raw.size())), 0);
    uLongf size = out.size();
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
              raw.size(), level);
    out.resize(static_cast<int>(size));
    return out;
}

unsigned long ZlibExpand(const QByteArray &packed, QByteArray &out)
{
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(packed.data()),
               packed.size());
    return size;
}
