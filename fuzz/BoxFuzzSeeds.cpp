// Writes the seed corpora of the box fuzz targets, made by the frame writer and the sample encoder:
//   box_fuzz_seeds <corpus folder>   (writes <folder>/box_frame_fuzz and <folder>/box_decompress_fuzz)
#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Packer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Numbers are padded to two digits, so 7 becomes seed-07. Opening for writing truncates, so a
// second run, or a number used twice, replaces the earlier seed.
void Save(const QString &folder, int number, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(QStringLiteral("%1/seed-%2").arg(folder).arg(number, 2, 10, QLatin1Char('0')));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// With open set, the head announces kOpenLength instead of the data size, while the data still
// follows in full.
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
    // Adding 7 each time and keeping the low eight bits reaches every byte value within 256 steps,
    // marks included: i = 8 gives 80 + 56 = 136, which is 0x88.
    QByteArray curve;
    for (int i = 0; i < 600; ++i)
        curve.append(static_cast<char>(i * 7 + 0x50));
    // The leading byte is not part of the line: the target takes it off and cuts the rest into
    // pieces of 1 + 100 % kPageSize bytes.
    Save(frames, 1, QByteArray(1, 100) + Reply(0, jobStatus, QByteArray::fromHex("0103000000")));
    Save(frames, 2,
         QByteArray(1, 17) + Reply(0xAA, jobVersion, QByteArray::fromHex("0301020300a5015501880c00aa")));
    Save(frames, 3,
         QByteArray(1, 100) + Reply(5, jobStream, curve.left(40), true) +
             Reply(6, jobStatus2, QByteArray(6, 0)));
    // Bit 0x80 makes the target expect long replies; the whole byte, that bit included, still sets
    // the piece length.
    Save(frames, 4, QByteArray(1, char(0x80 | 64)) + Reply(7, jobKomprim, curve));
    Save(frames, 5, QByteArray(1, char(0x80 | 3)) + Reply(8, jobVerlauf, curve.left(200), true));
    Save(frames, 6,
         QByteArray(1, 50) + QByteArray::fromHex("1122") + Reply(9, jobMessung, QByteArray(7, 0x55)));

    // Hostile lines: every way a frame can break, at piece edges and at the bounds of the record.
    const QByteArray sound = Reply(20, jobStatus, QByteArray::fromHex("010203"));
    QByteArray badSum = Reply(21, jobStatus, QByteArray::fromHex("0405"));
    // The change comes after packing, so the checksum still belongs to the old data: the first
    // data byte, behind five bytes of head, turns from 04 to 05.
    badSum[5] = static_cast<char>(badSum[5] ^ 0x01);
    Save(frames, 7,
         QByteArray(1, 100) + QByteArray::fromHex("aa016105") + QByteArray(2, 0) + QByteArray(1100, 0x11) +
             sound);
    Save(frames, 8, QByteArray(1, 100) + QByteArray::fromHex("aa0961ffff0155") + sound);
    Save(frames, 9,
         QByteArray(1, 100) + QByteArray::fromHex("aa0261030001aa") + sound + badSum +
             QByteArray::fromHex("aa0555") + sound + QByteArray::fromHex("aa07610100880433558855") +
             PackFrame(8, 'A', 0, nullptr, 0) + sound);
    // The stuffed pair 88 01 split across two pieces of six bytes.
    Save(frames, 10, QByteArray(1, 5) + Reply(1, jobStatus, QByteArray(1, static_cast<char>(0xAA))) + sound);
    // Pieces of 1 + 7 = 8 bytes over a pattern of three shift the cut by two each time, so it
    // falls at every place in the pattern.
    Save(frames, 11, QByteArray(1, 7) + QByteArray::fromHex("aa8855").repeated(100) + sound);
    // Each AA goes out as the pair 88 01, so 1029 data bytes take 2058 on the wire.
    Save(frames, 12,
         QByteArray(1, 100) + Reply(1, jobStatus, QByteArray(1029, static_cast<char>(0xAA))) +
             Reply(2, jobStatus, QByteArray(1030, static_cast<char>(0x55))) + sound);
    const QByteArray marks = QByteArray::fromHex("8855aa");
    // The number and both length bytes are marks too, so the head needs stuffing like the data;
    // 0x88AA announces 34986 bytes where three follow.
    Save(frames, 13,
         QByteArray(1, 33) +
             PackFrame(0xAA, 'a', 0x88AA, reinterpret_cast<const uint8_t *>(marks.constData()), 3) + sound);
    // Long replies: announced 30 and carrying nothing, with a wrong checksum; running past the
    // announced length; ending within the head.
    QByteArray emptyLong = PackFrame(2, ReplyLetter(jobKomprim), 30, nullptr, 0);
    // The number changes from 2 to 3 only after packing, which leaves the checksum of the old
    // head.
    emptyLong[1] = 3;
    Save(frames, 14,
         QByteArray(1, char(0x80 | 64)) + emptyLong +
             PackFrame(4, ReplyLetter(jobKomprim), 5, reinterpret_cast<const uint8_t *>(curve.constData()),
                       40) +
             QByteArray::fromHex("aa05") + ReplyLetter(jobKomprim) + QByteArray::fromHex("000055") +
             Reply(6, jobKomprim, curve.left(100), true));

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
            // The codec byte comes from the compressor, not from the loop, because the bytes must
            // be decoded with the codec it reports.
            Save(samples, number++, QByteArray(1, static_cast<char>(compress.Codec())) + bytes);
        }
    }
    // Four codecs with four rows each used numbers 1 to 16, so this one is seed-17.
    Save(samples, number, QByteArray(1, 0) + QByteArray::fromHex("0100ffff0300"));
    return 0;
}
