#pragma once

#include "foundation/base/Global.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Measurement files that ask for far more memory than any measurement needs, as a broken program or
// an attacker could write them: a few bytes of run codes decode into millions of samples. The file
// tests expect them to end in the load error; the fuzz targets take them as seeds.
namespace HostileFiles {

// Samples per run code.
inline constexpr int RunLength = 65535;

// Codec bytes of runs only: every three bytes (the run escape and the count 65535) repeat the last
// sample 65535 times in the codecs 1-8 and 2-8.
QByteArray Runs(int runs);

// One channel of a row in a ".qzd": its codec, its stored bytes and the sample count of the row's
// format chunk (0: none, as older writers left it).
struct TChannel
{
    TCodec Codec = cdNone;
    QByteArray Data;
    std::int32_t Count = 0;
};

struct TRowSpec
{
    TChannel Force;
    TChannel Travel; // no travel chunk when it holds no bytes
    std::int32_t Interleave = 0;
};

// A ".qzd" of a vehicle measurement at 2000 Hz with these rows and a valid checksum.
void WriteTaggedFile(const QString &path, const std::vector<TRowSpec> &rows);

// A row of one uncompressed force sample whose travel chunk holds 128 run codes (8.4 million
// samples), with the interleave 255 and the travel count 2^31 - 1: read as written, 17 GB of values
// from a file of about 500 bytes.
TRowSpec LongTravelRow();

// A ".qzdx" of a vehicle measurement at 2000 Hz: one row per entry of force, each channel's codec
// bytes as Base64; travel, where given for a row, beside its force.
QByteArray XmlFile(const std::vector<QByteArray> &force, const std::vector<QByteArray> &travel = {});

} // namespace HostileFiles
