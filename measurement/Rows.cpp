/*
 * Keeps the rows of one measurement and moves them between upload data, exchange items and the
 * tagged file. Each row owns a force channel from its construction on, while the travel channel is
 * created through NeedS when something first needs it. Saving packs a row's channels, then writes
 * its format chunk and after that the samples; loading runs the other way, with LoadFormat
 * preparing the channels for the sample chunks. While a file is loaded, TRows can hold the former
 * rows in a backup list, so Start has to be followed by Commit or Rollback.
 */
#include "measurement/Rows.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/Record.Layout.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {
constexpr int MaxStoredRows = 5;

// A stored byte other than Interleaved counts as Discrete, so an unknown value never reaches a
// channel as a layout.
TLayout LayoutOf(std::uint8_t stored)
{
    return stored == Interleaved ? Interleaved : Discrete;
}

// Converts a channel, when there is one, to unit; whether anything changed.
bool ChangeChannelPhysic(TFileRow *channel, TPhysUnit unit)
{
    if (!channel || channel->Physic() == unit)
        return false;
    channel->ChangePhysic(unit);
    return true;
}
} // namespace

namespace {

// The one list of offsets for both directions, so that Encode and Decode cannot drift apart. The
// fields lie without gaps: Interl takes bytes 16 to 19, so Scalar2 starts at 20, and Len2 at 51
// ends the record at TFormat::Size, 55.
template <class Io, class Format>
void FormatLayout(Io &io, Format &f)
{
    io.Num(0, f.Delta);
    io.Num(8, f.Scalar);
    io.Num(16, f.Interl);
    io.Num(20, f.Scalar2);
    io.Num(28, f.Offset);
    io.Num(36, f.Offset2);
    io.Num(44, f.Layout);
    io.Num(45, f.Codec);
    io.Num(46, f.Codec2);
    io.Num(47, f.Len);
    io.Num(51, f.Len2);
}

} // namespace

void TRow::TFormat::Encode(std::uint8_t *p) const
{
    TRecordWriter io({p, Size});
    FormatLayout(io, *this);
}

TRow::TFormat TRow::TFormat::Decode(const std::uint8_t *p)
{
    TFormat f;
    TRecordReader io({p, Size});
    FormatLayout(io, f);
    return f;
}

// FF is set here and kept for the life of the row, which is why the other methods use it without a
// test; FS needs one.
TRow::TRow() : FF(std::make_unique<TFileRow>())
{
    FF->Clear();
}

TRow::~TRow() = default;

void TRow::Clear()
{
    FF->Clear();
    if (FS)
        FS->Clear();
}

TFileRow &TRow::NeedS()
{
    if (!FS)
        FS = std::make_unique<TFileRow2>();
    return *FS;
}

void TRow::SetData_F(const TRowData &rowData)
{
    FF->SetData(rowData);
}

void TRow::SetData_S(const TRowData &rowData)
{
    // NeedS() also creates the channel that the next line reaches through FS.
    NeedS().SetIncrFactor(rowData.Form.Scalar);
    FS->SetData(rowData);
}

void TRow::AssignItem(TFileRow &channel, const TRowItem &item, TPhysUnit unit)
{
    channel.SetLayout(Discrete);
    channel.SetPhysic(unit);
    // A rate that is zero, negative, NaN or infinite leaves the channel's time step and skew as
    // they are.
    if (item.Rate > 0.0 && std::isfinite(item.Rate)) {
        // With a rate of 250 and a force skew of 1 the step becomes 1 / 250 / 1 = 0.004 s. The
        // skew is read before ResetSkew, as channel may be the force channel itself.
        channel.SetDelta(1.0 / item.Rate / FF->Skew());
        channel.ResetSkew();
    }
    channel.SetFormat(item.Format);
    channel.SetOffset(std::isnan(item.Offset) ? 0.0 : item.Offset);
}

void TRow::Write_F(const TRowItem &item, TRichtlinie standard)
{
    AssignItem(*FF, item, StandardForceUnit(standard));
}

void TRow::Write_S(const TRowItem &item, TRichtlinie standard)
{
    AssignItem(NeedS(), item, StandardLengthUnit(standard));
}

void TRow::SetRow_F(const TRowItem &item, TRichtlinie standard)
{
    Write_F(item, standard);
    FF->SetValues(item.Data);
}

void TRow::SetRow_S(const TRowItem &item, TRichtlinie standard)
{
    Write_S(item, standard);
    // Write_S has created the travel channel, so FS needs no test here.
    FS->SetValues(item.Data);
}

void TRow::FillItem(TFileRow *channel, TRowItem &item, TProfileForm form, bool compress)
{
    // Reset first, so that a missing channel yields an empty item with rate 0, which AssignItem
    // passes over.
    item = TRowItem();
    if (!channel)
        return;
    item.Phys = channel->Physic();
    // The force channel's time step is the common base, thinned by the channel's own skew: a step
    // of 0.004 s and a skew of 2 give 1 / 0.004 / 2 = 125 samples per second.
    item.Rate = 1.0 / FF->Delta() / channel->Skew();
    // An item names no codec, its readers take the unit's: a row whose values that codec does not hold
    // exactly goes uncompressed.
    item.Format = compress && channel->InUnitCodec() ? pfCompressed : form;
    channel->SetFormat(item.Format);
    item.Offset = channel->Offset();
}

void TRow::Read_F(TRowItem &item, bool compress)
{
    FillItem(FF.get(), item, pfText, compress);
}

void TRow::Read_S(TRowItem &item, bool compress)
{
    FillItem(FS.get(), item, pfText, compress);
}

void TRow::GetRow_F(TRowItem &item, bool compress)
{
    FillItem(FF.get(), item, pfPacked, compress);
    // Fetched after FillItem, because that call sets the channel's format and the bytes have to
    // agree with item.Format.
    item.Data = FF->Values();
}

void TRow::GetRow_S(TRowItem &item, bool compress)
{
    FillItem(FS.get(), item, pfPacked, compress);
    if (TRowType::Exists(FS.get()))
        item.Data = FS->Values();
}

// The force channel alone decides for the row; the travel channel's codec is not looked at.
bool TRow::IsCompressed() const
{
    return FF->Layout() == Discrete && FF->Codec() != cdNone;
}

QString TRow::CompressInfo() const
{
    if (!IsCompressed())
        return QStringLiteral("--");
    int pack = 0;
    int raw = 0;
    FF->SizeInfo(pack, raw);
    // A raw size of 0 gives an empty text instead of a division by zero; 300 packed against 1200
    // raw gives 0.25.
    const auto ratio = [](int p, int r) { return r > 0 ? FloatToStrPrec(3, 9, double(p) / r) : QString(); };
    if (TRowType::Exists(FS.get())) {
        int pack2 = 0;
        int raw2 = 0;
        FS->SizeInfo(pack2, raw2);
        // One ratio over the sums of both channels, not the mean of two ratios.
        return QStringLiteral("(%1,%2) %3")
            .arg(CodecName(FF->Codec()), CodecName(FS->Codec()), ratio(pack + pack2, raw + raw2));
    }
    return QStringLiteral("(%1) %2").arg(CodecName(FF->Codec()), ratio(pack, raw));
}

void TRow::SetCompression(bool on)
{
    FF->SetCompression(on);
    if (FS)
        FS->SetCompression(on);
}

bool TRow::ChangePhysicF(TPhysUnit unit)
{
    return ChangeChannelPhysic(FF.get(), unit);
}

bool TRow::ChangePhysicS(TPhysUnit unit)
{
    return ChangeChannelPhysic(FS.get(), unit);
}

void TRow::SaveFormat(TTag tag, TTagFileWriter &tagFile)
{
    if (!TRowType::Exists(FF.get()))
        return;
    // The codecs and scales are those the sample chunks will hold, known only after packing.
    FF->EnsurePacked();
    if (TRowType::Exists(FS.get()))
        FS->EnsurePacked();
    // Starts from the defaults, so that travel fields of an earlier save do not linger: Len2 stays
    // 0 without travel, which LoadFormat takes as no travel channel.
    FFormat = TFormat();
    FFormat.Delta = FF->Delta();
    FFormat.Scalar = FF->Scalar();
    FFormat.Offset = FF->Offset();
    FFormat.Layout = Discrete;
    FFormat.Codec = static_cast<std::uint8_t>(FF->Codec());
    FFormat.Len = FF->Len();
    if (TRowType::Exists(FS.get())) {
        FFormat.Interl = FS->Skew();
        FFormat.Scalar2 = FS->Scalar();
        FFormat.Offset2 = FS->Offset();
        FFormat.Codec2 = static_cast<std::uint8_t>(FS->Codec());
        FFormat.Len2 = FS->Len();
    }
    std::uint8_t bytes[TFormat::Size];
    FFormat.Encode(bytes);
    // Len is above 0 here, so the cut of trailing zeros reaches at most into its upper bytes,
    // which LoadFormat fills with 0 again.
    tagFile.SaveNZ(tag, TFormat::Size, bytes);
}

void TRow::LoadFormat(TTagFileReader &tagFile, TRichtlinie standard)
{
    std::uint8_t bytes[TFormat::Size];
    // The encoded defaults lie in the buffer before Load, so the bytes a shorter chunk lacks
    // decode to them.
    TFormat().Encode(bytes);
    tagFile.Load(bytes, TFormat::Size);
    FFormat = TFormat::Decode(bytes);

    FF->SetDelta(FFormat.Delta);
    FF->SetPhysic(StandardForceUnit(standard));
    FF->SetCodec(static_cast<TCodec>(FFormat.Codec));
    FF->SetLayout(LayoutOf(FFormat.Layout));
    FF->ResetSkew();
    FF->SetOffset(FFormat.Offset);
    // Codec bytes may decode into more samples than were stored; the counts cut them. Older writers
    // stored no counts (a shorter chunk leaves them 0): their rows keep every decoded sample.
    const auto known = [](std::int32_t count) { return count > 0 ? count : -1; };
    FF->SetPackCount(known(FFormat.Len));
    if (FFormat.Len2 >= 1) {
        TFileRow &s = NeedS();
        s.SetDelta(FFormat.Delta);
        s.SetPhysic(StandardLengthUnit(standard));
        s.SetCodec(static_cast<TCodec>(FFormat.Codec2));
        s.SetLayout(LayoutOf(FFormat.Layout));
        // The writer stores the interleave of a thinned travel channel; restoring it gives the travel
        // curve back on the force channel's time axis.
        s.RestoreSkew(FFormat.Interl);
        // NaN or infinity is replaced in FFormat too, so Format() shows the value in use.
        if (!std::isfinite(FFormat.Scalar2))
            FFormat.Scalar2 = 1.0;
        // Scalar2 is the value of one stored digit, as written.
        s.SetDigitValue(FFormat.Scalar2);
        s.SetOffset(FFormat.Offset2);
        // Has to follow RestoreSkew, whose skew divides the count: a Len2 of 1000 with a skew of 4
        // gives 250 stored samples. A quotient of 0 becomes -1, no cut.
        s.SetPackCount(known(FFormat.Len2 / s.Skew()));
    }
}

void InRowChannel(int number, bool travel, const std::function<void()> &step)
{
    try {
        step();
    } catch (const ERangeError &error) {
        const QString channel = travel ? QCoreApplication::translate("Rows", "Wegwerte")
                                       : QCoreApplication::translate("Rows", "Kraftwerte");
        // The two texts go into one arg call, so that a percent sign with a digit inside the
        // message is not taken for a placeholder.
        throw ERangeError(QCoreApplication::translate("Rows", "Messreihe %1, %2: %3")
                              .arg(number)
                              .arg(channel, error.message()));
    }
}

void TRows::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw ERangeError();
    FItems.erase(FItems.begin() + index);
}

// The rows are held by pointer, so the reference stays valid when the list grows.
TRow &TRows::Add()
{
    FItems.push_back(std::make_unique<TRow>());
    return *FItems.back();
}

void TRows::Add(std::unique_ptr<TRow> row)
{
    FItems.push_back(std::move(row));
}

// A second Start before Commit or Rollback would replace the rows already set aside. Rollback
// without a Start leaves the list empty.
void TRows::Start()
{
    FBackup = std::move(FItems);
    FItems.clear();
}

void TRows::Commit()
{
    FBackup.clear();
}

void TRows::Rollback()
{
    FItems = std::move(FBackup);
    FBackup.clear();
}

bool TRows::Compressed() const
{
    for (const auto &row : FItems)
        if (row->IsCompressed())
            return true;
    return false;
}

void TRows::SetCompression(bool on)
{
    // Compressed() is true as soon as one row is, so switching off reaches every row while a
    // single one is still compressed.
    if (on != Compressed())
        for (const auto &row : FItems)
            row->SetCompression(on);
}

bool TRows::ChangePhysic(TRichtlinie standard)
{
    const TPhysUnit force = StandardForceUnit(standard);
    const TPhysUnit length = StandardLengthUnit(standard);
    bool changed = false;
    for (const auto &row : FItems) {
        // The call stands left of ||; the other way round, a first change would keep the remaining
        // channels from being converted.
        changed = row->ChangePhysicF(force) || changed;
        changed = row->ChangePhysicS(length) || changed;
    }
    return changed;
}

void TRows::SaveToTagFile(TTagFileWriter &tagFile)
{
    for (int n = 0; n < std::min(Count(), MaxStoredRows); ++n) {
        TRow &row = *FItems[n];
        // Packed first, so that a value no stored form takes is refused naming its row.
        for (TFileRow *channel : {&row.F(), row.S()})
            if (TRowType::Exists(channel))
                InRowChannel(n + 1, channel == row.S(), [channel] { channel->EnsurePacked(); });
        // The format chunk goes ahead of the samples, as LoadFormat sets the codec, layout and
        // counts they are read with. The third row (n = 2) uses tagDat1 + 2, tagRow1 + 2 and
        // tagSub1 + 2.
        row.SaveFormat(static_cast<TTag>(tagDat1 + n), tagFile);
        row.F().SaveToTagFile(static_cast<TTag>(tagRow1 + n), tagFile);
        if (TRowType::Exists(row.S()))
            row.S()->SaveToTagFile(static_cast<TTag>(tagSub1 + n), tagFile);
    }
}

int TRows::MaxDocumentSamples()
{
    // Force and travel of every row, each half as long as the longest channel.
    return MaxStoredRows * 2 * (TRowDecode::MaxSamples() / 2);
}

int TRows::SampleLimit(const TRowDecode &channel) const
{
    // Summed in 64 bits, so that many long channels cannot overflow. With M for MaxSamples() and M
    // even, the document holds 5M: others with 4.5M leave 0.5M, others with 2M leave 3M, which is
    // cut to M, and others beyond 5M leave 0.
    std::int64_t others = 0;
    for (const auto &item : FItems) {
        const TRow &row = *item;
        for (const TFileRow *other : {&row.F(), row.S()})
            if (other && other != &channel)
                others += other->Len();
    }
    return static_cast<int>(
        std::clamp<std::int64_t>(MaxDocumentSamples() - others, 0, TRowDecode::MaxSamples()));
}

bool TRows::LoadFromTagFile(TTagFileReader &tagFile, TRichtlinie standard)
{
    const TTag tag = tagFile.Tag();
    const auto load = [&](TFileRow &channel) {
        // Worked out anew before each channel, since the channels loaded so far have used up part
        // of the share.
        channel.SetSampleLimit(SampleLimit(channel));
        channel.LoadFromTagFile(tagFile);
    };
    if (tag >= tagRow1 && tag <= tagRow5) {
        load(RowAt(tagRow1, tag).F());
    } else if (tag >= tagSub1 && tag <= tagSub5) {
        load(RowAt(tagSub1, tag).NeedS());
    } else if (tag >= tagDat1 && tag <= tagDat5) {
        RowAt(tagDat1, tag).LoadFormat(tagFile, standard);
    } else {
        return false;
    }
    return true;
}

TRow &TRows::RowAt(TTag baseTag, TTag tag)
{
    // Bit 7 of the tag is masked out before the base is subtracted. An index of 2 makes an empty
    // list grow to three rows, so the chunks of a later row may come first.
    const int index = (static_cast<int>(tag) & 0x7F) - static_cast<int>(baseTag);
    while (Count() <= index)
        Add();
    return (*this)[index];
}
