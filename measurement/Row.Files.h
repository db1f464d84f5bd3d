#pragma once

#include "measurement/Files.Tags.h"
#include "measurement/Row.Data.h"

// The force channel of a row; it reads and writes its stored samples as one chunk of a tagged file.
class TFileRow : public TRowDecode
{
public:
    // Writes one chunk with the tag holding the codec bytes or the packed samples; nothing when the
    // channel holds no values.
    void SaveToTagFile(TTag tag, TTagFileWriter &tagFile);
    // Reads the whole current chunk as the stored form and decodes it. Codec, layout, time step, unit
    // and scale come from the row's format chunk, which precedes the samples.
    void LoadFromTagFile(TTagFileReader &tagFile);
};

// The travel channel: with a skew above 1 it keeps one sample per skew force samples, and its scale
// follows the travel sensor's increments per metre.
class TFileRow2 : public TFileRow
{
public:
    // Increments per metre := Round(factor x 256000).
    void SetIncrFactor(double factor) override;

protected:
    void EncodeValues() override;
    void DecodeValues() override;
    std::size_t DecodedLength(std::size_t count) const override;
    void SplitInterleaved() override;
};
