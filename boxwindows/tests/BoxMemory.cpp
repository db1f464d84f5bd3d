/*
 * Lets the fake box remember a calibration block between requests, and reads the writes it
 * received out of its recorded requests by their first data byte, the operation.
 */
#include "boxwindows/tests/BoxMemory.h"

#include <memory>
#include <mutex>

void KeepCalibration(TFakeBox &box)
{
    struct TKept
    {
        std::mutex Lock;
        QByteArray Block = QByteArray(1, char(opLesen)) + QByteArray(15, '\0');
    };
    // The standing answer outlives this call, so it shares ownership of the block and its lock.
    auto kept = std::make_shared<TKept>();
    box.StandingWith(jobKalib, [kept](TFakeBox &peer, const TSegment &request) {
        const std::lock_guard lock(kept->Lock);
        if (request.Dat[0] == opSchreiben) {
            kept->Block = QByteArray(reinterpret_cast<const char *>(request.Dat.data()), request.Len);
            // The stored request begins with the write code, while the answer to a later read must
            // begin with the read code.
            kept->Block[0] = char(opLesen);
            return peer.Frame(jobKalib, QByteArray(1, char(opSchreiben)));
        }
        return peer.Frame(jobKalib, kept->Block);
    });
}

std::vector<std::string> ConfigWrites(TFakeBox &box)
{
    std::vector<std::string> writes;
    for (const TSegment &request : box.Requests(jobKonfig)) {
        const uint8_t op = request.Dat[0];
        if (op != opSetzen && op != opSchreiben)
            continue;
        // Operation, parameter and index fill the first three bytes; a request for parameter 6,
        // index 0 with the bytes 1a 2b becomes "6/0=1a2b".
        const QByteArray value(reinterpret_cast<const char *>(request.Dat.data()) + 3, request.Len - 3);
        writes.push_back(std::to_string(request.Dat[1]) + "/" + std::to_string(request.Dat[2]) + "=" +
                         value.toHex().toStdString());
    }
    return writes;
}

int ClockWrites(TFakeBox &box)
{
    int count = 0;
    for (const TSegment &request : box.Requests(jobUhr))
        count += request.Dat[0] == opSchreiben || request.Dat[0] == opSetzen ? 1 : 0;
    return count;
}
