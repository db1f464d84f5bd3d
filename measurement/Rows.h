#pragma once

#include "measurement/Row.Files.h"

#include <functional>
#include <memory>
#include <vector>

// One channel as the XML measurement file and the result database exchange it.
struct TRowItem
{
    TPhysUnit Phys = pu_Kein;
    double Rate = 0.0; // samples per second of this channel
    TProfileForm Format = pfPacked;
    double Offset = 0.0;
    QByteArray Data; // packed samples (pfPacked), codec bytes (pfCompressed), empty for pfText

    int GetForm() const { return Format; }
    void SetForm(int form) { Format = static_cast<TProfileForm>(form); }
};

// One measured closing: the force channel and, when the box measured travel too, the travel channel.
class TRow
{
public:
    // The row format chunk of the tagged file (55 bytes, packed, little-endian).
    struct TFormat
    {
        static constexpr std::size_t Size = 55;
        double Delta = 0.004;
        double Scalar = 0.0625;
        std::int32_t Interl = 0;
        double Scalar2 = 1.0;
        double Offset = 0.0;
        double Offset2 = 0.0;
        std::uint8_t Layout = Interleaved;
        std::uint8_t Codec = cdNone;
        std::uint8_t Codec2 = cdNone;
        std::int32_t Len = 0;
        std::int32_t Len2 = 0;

        void Encode(std::uint8_t *p) const;
        static TFormat Decode(const std::uint8_t *p);
    };

    TRow();
    ~TRow();
    void Clear();

    TFileRow &F() { return *FF; }
    const TFileRow &F() const { return *FF; }
    // The travel channel, nullptr until created.
    TFileRow *S() { return FS.get(); }
    const TFileRow *S() const { return FS.get(); }
    TFileRow &NeedS();
    const TFormat &Format() const { return FFormat; }

    double Rate() const { return 1.0 / FF->Delta(); }
    void SetRate(double rate) { FF->SetDelta(1.0 / rate); }

    // How an upload hands the box's data over; the travel channel takes the box's increment factor.
    void SetData_F(const TRowData &rowData);
    void SetData_S(const TRowData &rowData);
    // A channel's format from an item, in the standard's force or length unit (the XML reader, before
    // the channel's text is read).
    void Write_F(const TRowItem &item, TRichtlinie standard);
    void Write_S(const TRowItem &item, TRichtlinie standard);
    // As Write_F / Write_S, then the item's stored bytes (a row back from the result database).
    void SetRow_F(const TRowItem &item, TRichtlinie standard);
    void SetRow_S(const TRowItem &item, TRichtlinie standard);
    // An item from a channel with the text form, or the compressed form when compress (the program's
    // option for stored rows) is set and the unit's codec holds the channel's values exactly; the
    // channel's compression follows.
    void Read_F(TRowItem &item, bool compress);
    void Read_S(TRowItem &item, bool compress);
    // The same with the packed form and the channel's stored bytes.
    void GetRow_F(TRowItem &item, bool compress);
    void GetRow_S(TRowItem &item, bool compress);

    // "--" when uncompressed, else the codecs and the compression ratio.
    QString CompressInfo() const;
    bool IsCompressed() const;
    void SetCompression(bool on);
    // Converts the force channel when its unit differs; answers whether it did.
    bool ChangePhysicF(TPhysUnit unit);
    // The same for the travel channel, when there is one.
    bool ChangePhysicS(TPhysUnit unit);

    // The format chunk, without trailing zero bytes; only when the force channel holds values.
    void SaveFormat(TTag tag, TTagFileWriter &tagFile);
    // Reads the format chunk (a shorter chunk keeps the defaults of the missing fields) and sets up the
    // channels for the sample chunks that follow.
    void LoadFormat(TTagFileReader &tagFile, TRichtlinie standard);

private:
    void AssignItem(TFileRow &channel, const TRowItem &item, TPhysUnit unit);
    void FillItem(TFileRow *channel, TRowItem &item, TProfileForm form, bool compress);

    TFormat FFormat;
    std::unique_ptr<TFileRow> FF;
    std::unique_ptr<TFileRow2> FS;
};

// Runs step on a channel of the row of that number (counted from 1); a value of the channel that its
// stored form refuses (ERangeError) comes back with the row and the channel named.
void InRowChannel(int number, bool travel, const std::function<void()> &step);

// The rows of one measurement. The current rows can be set aside while a file is loaded (Start) and
// given back when loading fails (Rollback) or dropped when it succeeds (Commit).
class TRows
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TRow &operator[](int index) { return *FItems.at(static_cast<std::size_t>(index)); }
    const TRow &operator[](int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
    TRow &Add();
    void Add(std::unique_ptr<TRow> row);
    // Removes the row at index; the rows behind it move up. ERangeError outside the rows.
    void Delete(int index);
    void Clear() { FItems.clear(); }

    void Start();
    void Commit();
    void Rollback();

    bool Compressed() const;
    void SetCompression(bool on);
    // Converts every force channel to the standard's force unit and every travel channel to its length
    // unit, so that a value means the same force or length afterwards; answers whether any changed.
    bool ChangePhysic(TRichtlinie standard);

    // The most values the channels of one measurement take from a file together: five rows of force
    // and travel, five minutes each at the box's highest sample rate.
    static int MaxDocumentSamples();
    // What a channel of these rows may take from stored data: the document's share that the other
    // channels leave, at most TRowDecode::MaxSamples(). Readers set it (SetSampleLimit) before each
    // channel's data, so that what a file can ask for stays a small multiple of a real measurement.
    int SampleLimit(const TRowDecode &channel) const;

    // At most five rows: Dat, Row and (with travel values) Sub chunk of each.
    void SaveToTagFile(TTagFileWriter &tagFile);
    // Handles the current chunk when it belongs to a row and answers whether it did. Sample chunks that
    // decode into more values than SampleLimit allows raise ERangeError.
    bool LoadFromTagFile(TTagFileReader &tagFile, TRichtlinie standard);
    // The row of a chunk: rows are appended until the list holds the tag's index after baseTag.
    TRow &RowAt(TTag baseTag, TTag tag);

private:
    std::vector<std::unique_ptr<TRow>> FItems;
    std::vector<std::unique_ptr<TRow>> FBackup;
};
