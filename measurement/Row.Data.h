#pragma once

#include "box/protocol/Compression.h"
#include "foundation/base/Global.h"
#include "measurement/Row.Types.h"

#include <QByteArray>

#include <optional>

// Whether force and travel samples share one pack (Interleaved) or not.
MORV_ENUM(TLayout, Interleaved, Discrete);

// The form in which a channel is exchanged: 16-bit samples, codec bytes, number list, floats.
MORV_ENUM(TProfileForm, pfPacked, pfCompressed, pfText, pfFloat);

// The display names of the codecs: "None", "1-8", "2-8o", "3-12", "2-8".
QString CodecName(TCodec codec);

// The format that comes with a stored row from the box side.
struct TRowFormat
{
    double Delta = 0.0; // seconds per sample
    TPhysUnit Physic = pu_Kein;
    TCodec Codec = cdNone;
    TLayout Layout = Discrete;
    std::int32_t Skew = 1;
    double Scalar = 1.0; // increment factor of the channel: 1 for force, the box's ratio for travel
    double Offset = 0.0;
};

struct TRowData
{
    QByteArray Raw;
    TSamples Pack;
    TRowFormat Form;
};

// A curve with its stored form: 16-bit samples (one digit each), optionally compressed by a box codec,
// with the value of digit 0 (Offset), the value of one digit (Scalar) and the skew (force samples per
// travel sample). The packed and compressed forms are caches, made when asked for and dropped when the
// values' codec or the stored data change. After any decoding the layout is Discrete.
class TRowDecode : public TRowType
{
public:
    void Clear() override;
    // The text form of the measurement file: Base64 of the codec bytes, or one value per line.
    QString GetText() override;
    // The same as the file's bytes, lines ended by lineEnd.
    QByteArray GetStoredText(QByteArrayView lineEnd);
    void SetText(const QString &text) override;
    // The same from the file's bytes (UTF-8), without a detour through UTF-16.
    void SetStoredText(const QByteArray &text);
    // True after decoding or a codec change, until the text is given or taken.
    bool GetValid() override { return FDirty; }

    TCodec Codec() const { return FCodec; }
    TLayout Layout() const { return FLayout; }
    void SetLayout(TLayout layout) { FLayout = layout; }
    double Offset() const { return FOffset; }
    // Moves the digits of the values: their compressed form is decided anew.
    void SetOffset(double offset);
    std::int32_t Skew() const { return FSkew; }
    // A channel set up from a format description runs one to one; only stored data (SetData,
    // RestoreSkew) brings a skew above 1.
    void ResetSkew() { FSkew = 1; }
    // The codec of stored data that arrives later (SetValues, SetText).
    void SetCodec(TCodec codec) { FCodec = codec; }
    // Takes over the skew a stored row was written with (at least 1); a skew beyond what a box's
    // one-byte interleave can give raises ERangeError.
    void RestoreSkew(std::int32_t skew);
    TProfileForm Format() const { return FFormat; }
    // The compression follows the form (on for pfCompressed), whatever set the codec before.
    void SetFormat(TProfileForm format);

    // The value of one stored digit.
    double Scalar() const;
    // Sets the travel sensor's increments per metre from the box's increment factor; nothing for a
    // force channel.
    virtual void SetIncrFactor(double factor);
    // Sets the increments per metre so that one stored digit of a travel channel is worth digit (in mm,
    // or inch for an inch channel), the way the row format stores it. A digit that is no positive
    // number counts as 1.
    void SetDigitValue(double digit);

    // When on, the compressed form decided for the values (the unit's codec, the widest literal field or
    // none, see InUnitCodec), or the unit's codec while undecided; else none. A change drops the stored
    // forms, the values stay.
    void SetCompression(bool on);
    // Converts the values to another unit; the stored digits stay valid because Scalar follows.
    void ChangePhysic(TPhysUnit unit);
    void SetData(const TRowData &rowData);
    void SetPack(TSamples pack);
    const TSamples &Pack() const { return FPack; }
    // The stored bytes: the codec bytes, or the samples two bytes each, low byte first.
    QByteArray Values();
    void SetValues(const QByteArray &bytes);
    // The stored samples of a row without a codec, two bytes each, low byte first, at any alignment.
    void SetStoredSamples(QByteArrayView bytes);
    // Bytes of the packed samples and of the codec output.
    void SizeInfo(int &pack, int &raw) const;

    // Encodes the values into FPack (and FRaw with a codec). When the codec cannot hold the values
    // exactly, Codec() afterwards names the codec that does (cd1To8Bit, the widest literal field, for a
    // step too large) or cdNone, with the digits at that codec's scale; whoever records the codec reads
    // it after packing. A value beyond the 16-bit digits, or one that is no finite number, raises
    // ERangeError naming it instead of wrapping.
    void PackData();
    // PackData unless the values are packed already.
    void EnsurePacked();
    // Whether compression holds the values in the unit's codec, the one that readers of forms without a
    // codec of their own (text form, items) take for compressed data. Decided once for the values, at
    // their first packing with the unit's codec, and kept until they change: the compressed form they
    // take is then known without coding them again. Deciding leaves the channel in that form.
    bool InUnitCodec();
    // Decodes FRaw or splits an interleaved pack, then the values from FPack.
    void UnpackData();
    // The number of samples the next stored codec bytes hold (their last bits may decode as further
    // repeats of the last sample); -1 when unknown. Decoding those bytes stops at the count and uses
    // it up.
    void SetPackCount(int count) { FPackCount = count; }

    // The most values a channel takes from stored data: ten minutes at the box's highest sample rate,
    // far beyond any closing a box measures.
    static int MaxSamples();
    // The most values the next stored data (SetValues, SetText, SetPack, SetData) may give, at most
    // MaxSamples(); a loader of several channels narrows it to the share of the document that is left.
    // Data that would give more, or a sample count above it, raise ERangeError before the values are
    // made; the channel is left without values.
    void SetSampleLimit(int limit);

protected:
    virtual void EncodeValues();
    virtual void DecodeValues();
    // The number of values that count stored samples decode into.
    virtual std::size_t DecodedLength(std::size_t count) const;
    virtual void SplitInterleaved();
    // One value as a stored digit; a value beyond the 16-bit digits, or one that is no finite number,
    // raises ERangeError naming it.
    std::int16_t Digit(double value) const;
    // The message of a value beyond the digits, with the range they cover.
    QString BeyondDigitsText(double value) const;
    // Codes FPack with the codec into FRaw and makes it the channel's codec; false, changing nothing,
    // when a step does not fit its literal field.
    bool Compress(TCodec codec);
    // Codes the values with the channel's codec into FPack and FRaw; answers the codec that holds them,
    // or cdNone with the channel uncompressed and nothing packed.
    TCodec CompressValues();
    TCodec UnitsCodec() const { return static_cast<TCodec>(UnitCodec(FPhysic)); }

    TSamples FPack;
    QByteArray FRaw;
    TProfileForm FFormat = pfPacked;
    TCodec FCodec = cdNone;
    bool FDirty = false;
    double FOffset = 0.0;
    std::int32_t FSkew = 1;
    TLayout FLayout = Discrete;
    int FPackCount = -1;
    int FSampleLimit = MaxSamples();
    // The codec that holds the values when compression is on (cdNone: none does); unset until decided.
    std::optional<TCodec> FCompressedAs;

    // Raises ERangeError, leaving the channel without values, when count values exceed the limit.
    void CheckLength(std::size_t count);
};
