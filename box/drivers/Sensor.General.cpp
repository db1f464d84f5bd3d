/*
 * Translates calibration records and configuration values to and from the byte layout of the box's
 * requests and replies. The calibration methods hold the whole exchange: they fill or read a
 * segment, run the conversation and report one configuration step. The configuration helpers touch
 * only the segment's bytes behind the operation byte and leave the conversation to their caller.
 */
#include "box/drivers/Sensor.General.h"

#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.Spline.h"
#include "box/protocol/Sensor.Errors.h"

#include <algorithm>

namespace {
// Offsets in the data of a configuration job: operation byte, parameter, index, value.
constexpr int ParamOffset = 1;
constexpr int IndexOffset = 2;
constexpr int ValueOffset = 3;

// Calibration points that fit the first part of the block, and the points of its second part.
constexpr int FirstPartPoints = 3;
constexpr int SecondPartPoints = 2;
constexpr int MaxPoints = FirstPartPoints + SecondPartPoints;

int ValueWidth(TKonfTyp typ)
{
    switch (typ) {
    case ktByte:
        return 1;
    case ktWord:
        return 2;
    case ktLong:
        return 4;
    case ktPoint:
        break;
    }
    return 0;
}

// The send length of a calibration block with count points: operation byte, three pairs, preload,
// tare flag, then four bytes for each further point.
int CalibLength(int count)
{
    // Fewer than three points still send the whole first part, so the length does not tell 1 or 2
    // points from 3.
    if (count <= FirstPartPoints)
        return 16;
    if (count == 4)
        return 20;
    if (count == MaxPoints)
        return 24;
    return -1;
}
} // namespace

// The calculation itself is the check: the spline is thrown away, and points it cannot represent
// surface as its exception. Clamping the count keeps the loop within the points a record can hold.
void TSensorGen::CheckSpline(const TCalib &calib)
{
    TDataPoints points;
    const int count = std::clamp(calib.Count, 0, MaxPoints);
    for (int i = 0; i < count; ++i)
        points.push_back({static_cast<double>(calib.Raw[i]), static_cast<double>(calib.Force[i])});
    TOTR2Spline2 spline;
    spline.SetDataPoints(points);
    spline.CalcSpline();
}

void TSensorGen::WriteCalib(const TCalib &calib)
{
    // The counting pass leaves here, before the points are checked and without talking to the box.
    if (!ConfigCounted())
        return;
    if (HasFeature(featureSpline))
        CheckSpline(calib);
    TKalib block;
    for (int i = 0; i < FirstPartPoints; ++i)
        block.Kal[i] = {calib.Force[i], calib.Raw[i]};
    block.Vorlast = calib.Vorlast;
    block.NoTara = calib.NoTara;
    // Both further points are copied whatever the count; the send length decides what goes out.
    // With 4 points it is 20 bytes, which ends before the fifth.
    for (int i = 0; i < SecondPartPoints; ++i)
        block.Kal2[i] = {calib.Force[FirstPartPoints + i], calib.Raw[FirstPartPoints + i]};
    TSegment segment;
    segment.Set(block, kOpDataOffset);
    FBox.Conversation(segment, jobKalib, opSchreiben, CalibLength(calib.Count));
    ConfigStep();
}

TCalib TSensorGen::ReadCalib()
{
    TCalib calib;
    if (!ConfigCounted())
        return calib;
    TSegment segment;
    FBox.Conversation(segment, jobKalib, opLesen, -1);
    const TKalib block = segment.Get<TKalib>(kOpDataOffset);
    // Reverses CalibLength: replies of 16, 20 and 24 bytes give 3, 4 and 5 points.
    calib.Count = (segment.Len - 16) / 4 + FirstPartPoints;
    calib.Vorlast = block.Vorlast;
    calib.NoTara = block.NoTara;
    for (int i = 0; i < FirstPartPoints; ++i) {
        calib.Force[i] = block.Kal[i].Kraft;
        calib.Raw[i] = block.Kal[i].Roh;
    }
    // Clamped so that the reply's length cannot lead the loop beyond the second part of the block.
    const int further = std::clamp(calib.Count - FirstPartPoints, 0, SecondPartPoints);
    for (int i = 0; i < further; ++i) {
        calib.Force[FirstPartPoints + i] = block.Kal2[i].Kraft;
        calib.Raw[FirstPartPoints + i] = block.Kal2[i].Roh;
    }
    ConfigStep();
    return calib;
}

void TSensorGen::RequestVersion()
{
    FBox.RequestVersion();
}

int TSensorGen::BuildConfigWrite(TSegment &segment, uint8_t par, uint8_t comp, TKonfTyp typ,
                                 const TKonfWert &value)
{
    segment.Dat[ParamOffset] = par;
    segment.Dat[IndexOffset] = comp;
    if (typ == ktPoint) {
        const int size = static_cast<int>(value.Bytes.size());
        // Longer strings than a request can carry are refused by the conversation's length check.
        std::copy_n(value.Bytes.constData(), std::min<std::size_t>(size, kDatensatzSize - ValueOffset),
                    segment.Dat.begin() + ValueOffset);
        // Counts the full size even if the copy above was cut, since the length check can refuse
        // the request only if it sees the excess.
        return ValueOffset + size;
    }
    // Low byte first: the word 0x1234 puts 0x34 at offset 3 and 0x12 at offset 4 and answers 5.
    // The unsigned copy keeps the shifts to plain bit patterns for negative numbers.
    const auto bits = static_cast<uint32_t>(value.Zahl);
    const int width = ValueWidth(typ);
    for (int i = 0; i < width; ++i)
        segment.Dat[ValueOffset + i] = static_cast<uint8_t>(bits >> (8 * i));
    return ValueOffset + width;
}

int TSensorGen::BuildConfigRead(TSegment &segment, uint8_t par, uint8_t comp)
{
    segment.Dat[ParamOffset] = par;
    segment.Dat[IndexOffset] = comp;
    // Clears the room of the widest number so that no old bytes remain there; the answered length
    // of 3 leaves these bytes out.
    std::fill_n(segment.Dat.begin() + ValueOffset, 4, uint8_t{0});
    return ValueOffset;
}

TKonfWert TSensorGen::ConfigValue(const TSegment &reply, TKonfTyp typ)
{
    TKonfWert value;
    if (typ == ktPoint) {
        // A reply without any string bytes gives an empty value here, not an error as for the
        // numbers below.
        const int size = std::max(0, reply.Len - ValueOffset);
        value.Bytes = QByteArray(reinterpret_cast<const char *>(reply.Dat.data()) + ValueOffset, size);
        return value;
    }
    const int width = ValueWidth(typ);
    if (reply.Len < ValueOffset + width)
        throw ESensor(errLen, uint8_t{0});
    uint32_t bits = 0;
    for (int i = 0; i < width; ++i)
        bits |= static_cast<uint32_t>(reply.Dat[ValueOffset + i]) << (8 * i);
    // Bytes and words are not sign-extended: FE FF read as a word gives 65534, while FE FF FF FF
    // read as a long gives -2.
    value.Zahl = static_cast<int32_t>(bits);
    return value;
}
