// Writes the seed corpora of the box fuzz targets, made by the frame writer and the sample encoder:
//   box_fuzz_seeds <corpus folder>   (writes <folder>/box_frame_fuzz and <folder>/box_decompress_fuzz)
#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Packer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {

void Save(const QString &folder, int number, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(QStringLiteral("%1/seed-%2").arg(folder).arg(number, 2, 10, QLatin1Char('0')));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray Reply(uint8_t num, TJob job, const QByteArray &data, bool open = false)
{
    return PackFrame(num, ReplyLetter(job), open ? kOpenLength : static_cast<uint16_t>(data.size()),
                     reinterpret_cast<const uint8_t *>(data.constData()), static_cast<int>(data.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);

    const QString frames = root + QStringLiteral("/box_frame_fuzz");
    QByteArray curve;
    for (int i = 0; i < 600; ++i)
        curve.append(static_cast<char>(i * 7 + 0x50));
    Save(frames, 1, QByteArray(1, 100) + Reply(0, jobStatus, QByteArray::fromHex("0103000000")));
    Save(frames, 2,
         QByteArray(1, 17) + Reply(0xAA, jobVersion, QByteArray::fromHex("0301020300a5015501880c00aa")));
    Save(frames, 3,
         QByteArray(1, 100) + Reply(5, jobStream, curve.left(40), true) +
             Reply(6, jobStatus2, QByteArray(6, 0)));
    Save(frames, 4, QByteArray(1, char(0x80 | 64)) + Reply(7, jobKomprim, curve));
    Save(frames, 5, QByteArray(1, char(0x80 | 3)) + Reply(8, jobVerlauf, curve.left(200), true));
    Save(frames, 6,
         QByteArray(1, 50) + QByteArray::fromHex("1122") + Reply(9, jobMessung, QByteArray(7, 0x55)));

    const QString samples = root + QStringLiteral("/box_decompress_fuzz");
    TSamples sine;
    for (int i = 0; i < 400; ++i)
        sine.push_back(static_cast<int16_t>(std::lround(800 * std::sin(i / 20.0))));
    TSamples steps = {0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, -300, 900, 899, 899};
    int number = 1;
    for (const TCodec codec : {cd1To8Bit, cd2To8BitOld, cd3To12Bit, cd2To8Bit}) {
        for (const TSamples &row : {sine, steps, TSamples{1}, TSamples{-3, 4}}) {
            TCompress compress(codec, row);
            const QByteArray bytes = compress.Encode();
            Save(samples, number++, QByteArray(1, static_cast<char>(compress.Codec())) + bytes);
        }
    }
    Save(samples, number, QByteArray(1, 0) + QByteArray::fromHex("0100ffff0300"));
    return 0;
}
