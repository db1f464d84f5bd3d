#include "measurement/Rows.h"
#include "measurement/Rule.Types.h"

#include "foundation/base/Exceptions.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TRowData ForceData(const TSamples &pack)
{
    TRowData data;
    data.Form = {0.004, puNewton, cdNone, Discrete, 1, 1.0, 0.0};
    data.Pack = pack;
    return data;
}

TRowData TravelData(const TSamples &pack, int skew, double incrFactor)
{
    TRowData data;
    data.Form = {0.004, puMeter, cdNone, Discrete, skew, incrFactor, 0.0};
    data.Pack = pack;
    return data;
}

class Rows : public testing::Test
{
protected:
    QString Path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    void Save(TRows &rows, const QString &path)
    {
        TTagFileWriter w(path, nullptr);
        rows.SaveToTagFile(w);
        w.Commit();
    }

    void Load(TRows &rows, const QString &path, TRichtlinie standard = richtKein)
    {
        TTagFileReader r(path, nullptr);
        while (!r.Eof()) {
            r.LoadTag();
            rows.LoadFromTagFile(r, standard);
        }
    }

    // The rows written to a tagged file of that name and read back.
    TRows RoundTrip(TRows &rows, const char *name)
    {
        const QString path = Path(name);
        Save(rows, path);
        TRows back;
        Load(back, path);
        return back;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(Rows, StartRollbackAndCommit)
{
    TRows rows;
    TRow *first = &rows.Add();
    TRow *second = &rows.Add();
    rows.Start();
    EXPECT_EQ(rows.Count(), 0);
    rows.Add();
    rows.Rollback();
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(&rows[0], first);
    EXPECT_EQ(&rows[1], second);
    rows.Start();
    rows.Add();
    rows.Commit();
    EXPECT_EQ(rows.Count(), 1);
    EXPECT_NE(&rows[0], first);
}

TEST_F(Rows, ChannelsFollowTheStandardsUnits)
{
    TRows rows;
    for (int i = 0; i < 3; ++i)
        rows.Add().SetData_F(ForceData({160}));
    rows[1].SetData_S(TravelData({2540}, 1, 1.0)); // 9.921875 mm
    EXPECT_TRUE(rows.ChangePhysic(richtApta));
    EXPECT_DOUBLE_EQ(rows[2].F().Get(0), 10 * 0.22480894309971047);
    EXPECT_EQ(rows[1].S()->Physic(), puInch);
    EXPECT_DOUBLE_EQ(rows[1].S()->Get(0), 2540 / 256.0 / 25.4);
    EXPECT_FALSE(rows.ChangePhysic(richtApta));
    EXPECT_TRUE(rows.ChangePhysic(richtKein));
    EXPECT_EQ(rows[1].S()->Physic(), puMeter);
    EXPECT_DOUBLE_EQ(rows[1].S()->Get(0), 2540 / 256.0);
}

TEST_F(Rows, CompressionInfo)
{
    TRows rows;
    TRow &row = rows.Add();
    row.SetData_F(ForceData({16, 32, 32, 32}));
    EXPECT_EQ(row.CompressInfo(), QStringLiteral("--"));
    EXPECT_FALSE(rows.Compressed());
    rows.SetCompression(true);
    EXPECT_TRUE(rows.Compressed());
    const QByteArray stored = row.F().Values();
    rows.SetCompression(true); // already compressed: nothing changes
    int pack = 0, raw = 0;
    row.F().SizeInfo(pack, raw);
    EXPECT_EQ(raw, stored.size());
    EXPECT_TRUE(row.CompressInfo().startsWith(QStringLiteral("(2-8) ")));
    EXPECT_EQ(row.F().Profile(), (TData{1, 2, 2, 2}));
}

TEST_F(Rows, TaggedRoundTripWithTravelAndThinnedTravel)
{
    TRows rows;
    TRow &first = rows.Add();
    first.SetData_F(ForceData({16, 32, 48, 64, 80, 96}));
    first.SetData_S(TravelData({256, 512, 768, 1024, 1280, 1536}, 1, 0.5));
    TRow &second = rows.Add();
    second.SetData_F(ForceData({1, 2, 3, 4, 5, 6}));
    second.SetData_S(TravelData({100, 200}, 3, 1.0)); // one travel sample per three force samples
    ASSERT_EQ(second.S()->Len(), 6);

    const QString path = Path("rows.qzd");
    Save(rows, path);
    TRows back;
    Load(back, path);
    ASSERT_EQ(back.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].F().Profile(), rows[i].F().Profile()) << i;
        ASSERT_NE(back[i].S(), nullptr);
        EXPECT_EQ(back[i].S()->Profile(), rows[i].S()->Profile()) << i;
        EXPECT_EQ(back[i].S()->Delta(), 0.004);
    }
    EXPECT_EQ(back[0].S()->IncrPerMeter(), 128000);
    EXPECT_EQ(back[1].S()->Skew(), 3);
}

TEST_F(Rows, CompressedRowsRoundTripThroughTheTaggedFile)
{
    TRows rows;
    TRow &row = rows.Add();
    TSamples force;
    for (int i = 0; i < 37; ++i)
        force.push_back(static_cast<std::int16_t>(16 * (i % 9 - 3)));
    row.SetData_F(ForceData(force));
    row.SetData_S(TravelData({0, 3, 9, 9, 9, 9, 2, -5, 7, 7, 7, 1, 0}, 1, 1.0));
    rows.SetCompression(true);
    const TRows back = RoundTrip(rows, "compressed.qzd");
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back[0].IsCompressed());
    EXPECT_EQ(back[0].F().Profile(), row.F().Profile());
    EXPECT_EQ(back[0].S()->Profile(), row.S()->Profile());
}

TEST_F(Rows, TaggedFileNamesTheCodecThatHoldsTheRow)
{
    // A force step of 3000 N is too large for the force codec's literals; the file must say which
    // codec the sample chunk really holds, or a reader decodes it with the wrong one.
    TRows rows;
    TRow &row = rows.Add();
    TSamples force(20, 0);
    force[10] = 1500 * 16;
    force[11] = -1500 * 16;
    row.SetData_F(ForceData(force));
    rows.SetCompression(true);
    const TRows back = RoundTrip(rows, "fallback.qzd");
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0].Format().Codec, cd1To8Bit);
    EXPECT_EQ(back[0].F().Codec(), cd1To8Bit);
    EXPECT_EQ(back[0].F().Profile(), row.F().Profile());
}

// The XML file's way: the item's attributes set up the channel, then the text form follows. Neither
// carries a sample count.
TEST_F(Rows, TextFormRoundTripsWithoutASampleCount)
{
    const struct
    {
        const char *name;
        TSamples force;
        bool compress;
        TProfileForm form;
    } cases[] = {
        // Trailing repeats: zero fill bits would decode as further samples.
        {"compressed", {16, 32, 48, 48, 48, 48, 48, 48, 48, 48}, true, pfCompressed},
        {"one sample", {160}, true, pfCompressed},
        {"text", {16, 32, -48}, false, pfText},
        // A step no force codec of the text form holds: the item says text instead of codec bytes.
        {"step too large", {0, 1500 * 16, -1500 * 16}, true, pfText},
    };
    for (const auto &c : cases) {
        TRow row;
        row.SetData_F(ForceData(c.force));
        // Whole millimetres: the number list keeps one decimal.
        row.SetData_S(TravelData({0, 256, 768, 768, 768, 768, 768, 768, 768, 768}, 1, 1.0));
        TRowItem force;
        TRowItem travel;
        row.Read_F(force, c.compress);
        row.Read_S(travel, c.compress);
        EXPECT_EQ(force.Format, c.form) << c.name;
        const QString forceText = row.F().GetText();
        const QString travelText = row.S()->GetText();

        TRow back;
        back.Write_F(force, richtKein);
        back.F().SetText(forceText);
        back.Write_S(travel, richtKein);
        back.S()->SetText(travelText);
        EXPECT_EQ(back.F().Profile(), row.F().Profile()) << c.name;
        EXPECT_EQ(back.S()->Profile(), row.S()->Profile()) << c.name;
    }
}

// Every save asks for compression again. The form a row's samples take when compressed is decided once
// and kept until the samples change: a later save codes nothing anew, so the text given out last is
// still the row's (an update of the XML file keeps it in place).
TEST_F(Rows, TheCompressedFormIsDecidedOnceForTheSamples)
{
    // A box's run in sixteenths of a newton, which whole-newton codec digits would round.
    const TSamples run{0, 408, 1600, 3201, 2400, 404, 0};
    const TSamples whole{0, 16 * 25, 16 * 100, 16 * 100, 16 * 40, 0};
    // A step too large for the unit's codec: only the widest literal field holds it.
    const TSamples steep{0, 1500 * 16, -1500 * 16, 0};
    const struct
    {
        const char *name;
        const TSamples &force;
        TProfileForm item; // of the XML file
        TCodec tagged;     // of the tagged file
    } cases[] = {
        {"run", run, pfText, cdNone},
        {"whole newtons", whole, pfCompressed, cd2To8Bit},
        {"step too large", steep, pfText, cd1To8Bit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // As the XML file saves: the item takes the compressed form or the number list.
        TRow row;
        row.SetData_F(ForceData(c.force));
        for (int save = 0; save < 2; ++save) {
            TRowItem item;
            row.Read_F(item, true);
            EXPECT_EQ(item.Format, c.item);
            if (save > 0) {
                EXPECT_FALSE(row.F().GetValid()) << "coded anew";
            }
            row.F().GetStoredText("\n");
        }
        // As the tagged file saves: the rows' compression is switched, the chunks written.
        TRows rows;
        TRow &tagged = rows.Add();
        tagged.SetData_F(ForceData(c.force));
        for (int save = 0; save < 2; ++save) {
            rows.SetCompression(true);
            Save(rows, Path("twice.qzd"));
            EXPECT_EQ(tagged.F().Codec(), c.tagged);
            if (save > 0) {
                EXPECT_FALSE(tagged.F().GetValid()) << "coded anew";
            }
            tagged.F().GetStoredText("\n");
        }
        TRows back;
        Load(back, Path("twice.qzd"));
        EXPECT_EQ(back[0].F().Profile(), tagged.F().Profile());
    }
    // New samples are decided anew: the run rounded to whole newtons is compressed.
    TRow row;
    row.SetData_F(ForceData(run));
    TRowItem item;
    row.Read_F(item, true);
    row.SetData_F(ForceData(whole));
    row.Read_F(item, true);
    EXPECT_EQ(item.Format, pfCompressed);
}

TEST_F(Rows, DatabaseItemsCarryTheFormTheirBytesHave)
{
    // An uploaded row arrives compressed by the box, its last word filled with zero bits. A packed
    // item must not carry the codec bytes, a compressed one no fill that decodes as more samples.
    TRowData upload = ForceData({});
    upload.Form.Codec = cd2To8Bit;
    TCompress box(cd2To8Bit, {10, 20, 20, 20, 20});
    upload.Raw = box.Encode();
    for (const bool compress : {false, true}) {
        TRow row;
        row.F().SetPackCount(5); // the upload knows its sample count
        row.SetData_F(upload);
        ASSERT_EQ(row.F().Profile(), (TData{10, 20, 20, 20, 20}));
        TRowItem item;
        row.GetRow_F(item, compress);
        EXPECT_EQ(item.Format, compress ? pfCompressed : pfPacked);
        TRow back;
        back.SetRow_F(item, richtKein);
        EXPECT_EQ(back.F().Profile(), row.F().Profile()) << compress;
    }
}

TEST_F(Rows, FormatChunkWithoutTravelEndsAfterTheForceCount)
{
    TRows rows;
    rows.Add().SetData_F(ForceData(TSamples(1000, 8)));
    const QString path = Path("format.qzd");
    Save(rows, path);
    TTagFileReader r(path, nullptr);
    EXPECT_EQ(r.LoadTag(), tagDat1);
    EXPECT_EQ(r.Size(), 49);
    EXPECT_EQ(r.LoadTag(), tagRow1);
    EXPECT_EQ(r.Size(), 2000);
    r.Skip();
    EXPECT_TRUE(r.Eof()); // no Sub chunk
}

TEST_F(Rows, ShortFormatChunkKeepsTheDefaults)
{
    const QString path = Path("short.qzd");
    {
        TTagFileWriter w(path, nullptr);
        const double delta = 0.002;
        w.Save(tagDat2, 8, &delta);
        w.Commit();
    }
    TRows rows;
    Load(rows, path);
    ASSERT_EQ(rows.Count(), 2); // a file with Row2 but no Row1 has an empty first row
    EXPECT_FALSE(TRowType::Exists(&rows[0].F()));
    EXPECT_EQ(rows[1].F().Delta(), 0.002);
    EXPECT_EQ(rows[1].Format().Scalar, 0.0625);
    EXPECT_EQ(rows[1].Format().Scalar2, 1.0);
    EXPECT_EQ(rows[1].F().Layout(), Interleaved);
    EXPECT_EQ(rows[1].S(), nullptr);
}

// Older writers stored the format chunk without the sample counts: a compressed row of such a file
// decodes all of its codec bytes.
TEST_F(Rows, CompressedRowWithoutASampleCountKeepsItsSamples)
{
    const QString path = Path("older.qzd");
    {
        TRow::TFormat format;
        format.Layout = Discrete;
        format.Codec = cd2To8Bit;
        std::uint8_t bytes[TRow::TFormat::Size];
        format.Encode(bytes);
        TTagFileWriter w(path, nullptr);
        w.Save(tagDat1, 47, bytes); // ends after Codec2
        w.Save(tagRow1, TCompress(cd2To8Bit, {10, 20, 35, 35, 12}).Encode(TCompress::TFill::Ones));
        w.Commit();
    }
    TRows rows;
    Load(rows, path);
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows[0].Format().Len, 0);
    EXPECT_EQ(rows[0].F().Profile(), (TData{10, 20, 35, 35, 12}));
}

TEST_F(Rows, AtMostFiveRowsAreWritten)
{
    TRows rows;
    for (int i = 0; i < 6; ++i)
        rows.Add().SetData_F(ForceData({std::int16_t(i + 1)}));
    const QString path = Path("six.qzd");
    Save(rows, path);
    TRows back;
    Load(back, path);
    EXPECT_EQ(back.Count(), 5);
}

TEST_F(Rows, EveryCodecRoundTrips)
{
    for (TCodec codec : {cd1To8Bit, cd2To8BitOld, cd3To12Bit, cd2To8Bit}) {
        TRowDecode row;
        row.SetPhysic(puInkremente);
        row.SetCodec(codec);
        row.SetLen(7);
        const TData values = {0, 1, 5, 100, 100, 100, -700};
        for (int i = 0; i < 7; ++i)
            row.Put(i, values[i]);
        TRowDecode back;
        back.SetPhysic(puInkremente);
        back.SetCodec(codec);
        back.SetPackCount(7);
        back.SetValues(row.Values());
        EXPECT_EQ(back.Profile(), values) << int(codec);
    }
}

TEST_F(Rows, ItemsOfTheXmlFileAndTheDatabase)
{
    TRow row;
    row.SetData_F(ForceData({16, 32}));
    row.SetData_S(TravelData({256, 512}, 1, 1.0));
    TRowItem item;
    row.GetRow_F(item, false);
    EXPECT_EQ(item.Phys, puNewton);
    EXPECT_EQ(item.Rate, 250);
    EXPECT_EQ(item.Format, pfPacked);
    EXPECT_EQ(item.Data, QByteArray("\x10\x00\x20\x00", 4));

    TRow back;
    back.SetRow_F(item, richtKein);
    EXPECT_EQ(back.F().Profile(), (TData{1, 2}));
    EXPECT_EQ(back.F().Delta(), 0.004);

    TRowItem travel;
    row.GetRow_S(travel, true);
    EXPECT_EQ(travel.Format, pfCompressed);
    back.NeedS().SetPackCount(2); // codec bytes carry no count of their own
    back.SetRow_S(travel, richtKein);
    EXPECT_EQ(back.S()->Profile(), (TData{1, 2}));

    TRowItem text;
    row.Read_F(text, false);
    EXPECT_EQ(text.Format, pfText);
    EXPECT_TRUE(text.Data.isEmpty());
    TRow empty;
    empty.Read_S(text, false);
    EXPECT_EQ(text.Rate, 0);
}
