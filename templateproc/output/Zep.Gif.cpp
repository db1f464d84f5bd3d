/*
 * Turns a picture into the bytes of a GIF file in memory. The pixels are brought to 32 bits and
 * then to one palette index each, with the picture's own colours if they fit, otherwise by a
 * second walk that maps them to a fixed palette. The indices are compressed by LZW, whose codes of
 * growing width a bit writer packs into sub-blocks, and the result follows the header and colour
 * table. Both halves depend on the palette's order: pixel value n means entry n.
 */
#include "templateproc/output/Zep.Gif.h"

#include <QHash>
#include <QImage>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

constexpr int MaxColours = 256;
constexpr int CubeLevels = 6;
constexpr int CubeSize = CubeLevels * CubeLevels * CubeLevels;
// The cube takes 216 entries and leaves 256 - 216 = 40 for the greys, so the two together fill the
// table and an index always fits a byte.
constexpr int GreyLevels = MaxColours - CubeSize;
// A colour whose channels differ by less than this is drawn from the grey ramp.
constexpr int GreySpread = 24;
constexpr int MinCodeSize = 8;
// The last code given out before the table starts again; readers that add their codes one step later
// then never reach a thirteenth bit.
constexpr int MaxCode = 4094;

// Pixels holds the rows from top to bottom without padding, each value an index into Palette.
struct TIndexed
{
    std::vector<QRgb> Palette;
    std::vector<uchar> Pixels;
};

// The exact palette when the picture has few enough colours; empty otherwise.
bool ExactPalette(const QImage &image, TIndexed &indexed)
{
    QHash<QRgb, uchar> index;
    indexed.Pixels.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The top byte is set to the same value throughout, so that it cannot split one colour
            // into two entries.
            const QRgb colour = line[x] | 0xFF000000u;
            auto found = index.constFind(colour);
            if (found == index.cend()) {
                // Tested before the insert, so a new index is at most 255 and fits a uchar. On
                // false, indexed holds only a part of the picture and the caller must replace it.
                if (index.size() == MaxColours)
                    return false;
                found = index.insert(colour, uchar(index.size()));
                indexed.Palette.push_back(colour);
            }
            indexed.Pixels.push_back(*found);
        }
    }
    return true;
}

// Rounds to the nearest of the levels 0 to 5, which stand for 0, 51, 102 and so on: 128 gives (640
// + 127) / 255 = 3, which is 153.
int CubeLevel(int channel)
{
    return (channel * (CubeLevels - 1) + 127) / 255;
}

// The index must match the order in which ReducedPalette lays out its entries. (200, 30, 60) has
// levels 4, 1, 1 and gives (4 * 6 + 1) * 6 + 1 = 151; the grey 128 gives ramp step 20 and so 216 +
// 20 = 236.
uchar NearestIndex(QRgb colour)
{
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    if (std::max({r, g, b}) - std::min({r, g, b}) < GreySpread) {
        const int grey = (r + g + b) / 3;
        return uchar(CubeSize + (grey * (GreyLevels - 1) + 127) / 255);
    }
    return uchar((CubeLevel(r) * CubeLevels + CubeLevel(g)) * CubeLevels + CubeLevel(b));
}

TIndexed ReducedPalette(const QImage &image)
{
    TIndexed indexed;
    for (int i = 0; i < CubeSize; ++i) {
        // Takes the index apart as NearestIndex put it together: 151 gives levels 4, 1, 1 and the
        // colour (204, 51, 51).
        const int level[] = {i / (CubeLevels * CubeLevels), i / CubeLevels % CubeLevels, i % CubeLevels};
        indexed.Palette.push_back(qRgb(level[0] * 255 / (CubeLevels - 1), level[1] * 255 / (CubeLevels - 1),
                                       level[2] * 255 / (CubeLevels - 1)));
    }
    for (int i = 0; i < GreyLevels; ++i) {
        const int grey = i * 255 / (GreyLevels - 1);
        indexed.Palette.push_back(qRgb(grey, grey, grey));
    }
    indexed.Pixels.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            indexed.Pixels.push_back(NearestIndex(line[x]));
    }
    return indexed;
}

// Low byte first, as GIF stores its numbers: 320 becomes 0x40, 0x01.
void PutWord(QByteArray &out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// Codes packed from the lowest bit up, cut into sub-blocks of at most 255 bytes.
class TCodeWriter
{
public:
    // At most 7 bits are left from the call before, so with widths up to 12 no more than 19 of the
    // 32 bits are in use.
    void Put(int code, int width)
    {
        FBits |= quint32(code) << FCount;
        FCount += width;
        while (FCount >= 8) {
            FBytes += char(FBits & 0xFF);
            FBits >>= 8;
            FCount -= 8;
        }
    }
    // To be called once, after the last Put, since it adds the remaining bits as a byte filled up
    // with zeros. 300 bytes become blocks of 255 and 45, each behind its length, and a zero length
    // ends the data.
    QByteArray Blocks()
    {
        if (FCount > 0)
            FBytes += char(FBits & 0xFF);
        QByteArray out;
        for (qsizetype at = 0; at < FBytes.size(); at += 255) {
            const QByteArray block = FBytes.mid(at, 255);
            out += char(block.size());
            out += block;
        }
        out += char(0);
        return out;
    }

private:
    QByteArray FBytes;
    quint32 FBits = 0;
    int FCount = 0;
};

// Extends the current run while the table knows it, and otherwise writes its code and enters the
// longer run. The pixels 1, 1, 1 give clear (256), 1, 258 and end (257), where 258 stands for the
// pair 1, 1.
QByteArray Lzw(const std::vector<uchar> &pixels)
{
    const int clear = 1 << MinCodeSize;
    const int end = clear + 1;
    TCodeWriter writer;
    std::unordered_map<int, int> table;
    int next = end + 1;
    int width = MinCodeSize + 1;
    writer.Put(clear, width);
    if (pixels.empty()) {
        writer.Put(end, width);
        return writer.Blocks();
    }
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        // The pixel fills the low eight bits and the run's code the bits above, so no two pairs
        // share a key.
        const int key = (prefix << 8) | pixels[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.Put(prefix, width);
        // New codes start at 258 with nine bits; entering 512 moves on to ten.
        if (next <= MaxCode) {
            table.emplace(key, next);
            // The reader widens its codes one code later than the writer adds it.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            // Still written at the old width, because the reader goes back to nine bits only after
            // it has read this code.
            writer.Put(clear, width);
            table.clear();
            next = end + 1;
            width = MinCodeSize + 1;
        }
        prefix = pixels[i];
    }
    writer.Put(prefix, width);
    writer.Put(end, width);
    return writer.Blocks();
}

} // namespace

QByteArray EncodeGif(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TIndexed indexed;
    if (!ExactPalette(rgb, indexed))
        indexed = ReducedPalette(rgb);
    QByteArray out = "GIF89a";
    PutWord(out, rgb.width());
    PutWord(out, rgb.height());
    // A global table of 256 entries, eight bits of colour resolution.
    out += char(0xF7);
    out += char(0); // background colour
    out += char(0); // aspect ratio
    // The header announces 256 entries, so a shorter palette is filled up with black.
    for (int i = 0; i < MaxColours; ++i) {
        const QRgb colour = i < int(indexed.Palette.size()) ? indexed.Palette[size_t(i)] : 0;
        out += char(qRed(colour));
        out += char(qGreen(colour));
        out += char(qBlue(colour));
    }
    out += char(0x2C);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, rgb.width());
    PutWord(out, rgb.height());
    out += char(0); // no local table, not interlaced
    out += char(MinCodeSize);
    out += Lzw(indexed.Pixels);
    out += char(0x3B);
    return out;
}
