#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// Compression of sample arrays (force and travel curves of signed 16-bit samples), as the boxes send
// stored curves and the measurement files keep their rows.
//
// Each codec codes the difference between neighbouring samples with a fixed prefix code, toggles the
// sign with a code of its own, sends large differences as escaped literals and long runs of equal
// samples as escaped counts. Bits go most significant first; the output is a sequence of big-endian
// 16-bit words. cdNone stores the samples as little-endian 16-bit words.
//
// The decoder does not know the sample count: fill bits at the end decode as repeats of the last
// sample, so a caller that needs exactly the encoded samples cuts the result to the count it knows.

class TCompression
{
public:
    TCodec Codec() const { return FCodec; }

protected:
    explicit TCompression(TCodec codec) : FCodec(codec) {}

    TCodec FCodec;
    QByteArray FData;
    TSamples FPack;
};

class TCompress : public TCompression
{
public:
    // codec: cdNone to cd2To8Bit.
    TCompress(TCodec codec, TSamples pack);

    // How the last 16-bit word is filled. Zero bits decode as further repeats of the last sample (the
    // boxes' form). One bits decode as nothing in every codec: no code of one bits, with the bits that
    // follow it, is shorter than 16 bits, so a decoder stops at the fill and the bytes hold exactly the
    // encoded samples.
    enum class TFill
    {
        Zeros,
        Ones
    };

    // The coded bytes. When a step between two samples does not fit the codec's literal field, the
    // samples are stored uncompressed instead and Codec() says cdNone afterwards. A run of more than
    // 65535 equal samples is written as several runs back to back.
    QByteArray Encode(TFill fill = TFill::Zeros);

private:
    QByteArray EncodeRaw() const;
};

class TDecompress : public TCompression
{
public:
    // Decoding stops at this many samples, so that crafted data cannot exhaust memory with runs.
    static constexpr int kMaxSamples = 1 << 24;

    // codec: the value named by the data (a curve reply head or a file). A value that is no codec of
    // 1 to 4 is written to the traffic log and decoded with cd2To8Bit; cdNone takes raw samples in
    // step-by-step decoding.
    // data: the coded bytes for Decode(expectedCount); step-by-step decoding passes its bytes each time.
    explicit TDecompress(int codec, QByteArray data = {});

    // Step-by-step decoding while the bytes of an upload arrive: data holds the bytes so far, bytes
    // up to index endPos may be read; the state carries over between calls. Returns the number of
    // samples decoded so far.
    int Decode(const QByteArray &data, int endPos);
    // Decodes the data given at construction up to its end or until limit samples (at most
    // kMaxSamples) are decoded, a run cut at the limit; expectedCount only sizes the first allocation
    // (0: five times the byte count). The samples are handed over: Samples() is empty afterwards.
    TSamples Decode(int expectedCount, int limit = kMaxSamples);

    const TSamples &Samples() const { return FPack; }

private:
    void DecodeRaw(const QByteArray &data, int endPos);
    void DecodeCoded(const QByteArray &data, int endPos);

    int FTable = 0; // codec whose table is used
    int FLimit = kMaxSamples;
    int64_t FBitPos = 0; // bits of the data read so far
    int FValue = 0;      // the last sample
    bool FSign = false;  // deltas are currently subtracted
    bool FEof = false;
};
