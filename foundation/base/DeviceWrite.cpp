/*
 * Sends a buffer to a device in as many writes as it takes; empty data succeeds without a write.
 */
#include "foundation/base/DeviceWrite.h"

bool WriteAll(QIODevice &device, QByteArrayView data)
{
    for (qsizetype written = 0; written < data.size();) {
        const qint64 count = device.write(data.data() + written, data.size() - written);
        // Zero ends the loop too, since without progress it would run forever.
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}
