#include "measurement/Measure.Main.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/PropList.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"
#include "measurement/tests/UploadSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace {

// The plug-ins and the DDE server as the measurement sees them.
class THost : public IMeasDialogs, public IMeasNaming
{
public:
    std::optional<TPlugInNames> PlugInNames() override { return Names; }
    void UploadStored() override { ++Stored; }
    QString TakeDdeItem(const QString &item) override { return std::exchange(Dde[item], QString()); }
    bool EditProperties(const PRule &, TFileInfo &, PRule &) override { return false; }
    bool EditLimits(TRule &) override { return false; }
    void RulePropList(const PRule &rule, TPropList &list) override
    {
        list.Add(QStringLiteral("Rule"), rule->Law);
    }
    IResExportHost *ResExportHost() override { return nullptr; }

    std::optional<TPlugInNames> Names; // what a plug-in says, none while no plug-in has data
    std::map<QString, QString> Dde;
    int Stored = 0; // the uploads the plug-ins heard of
};

TSenItem Record(std::uint8_t ident, std::uint8_t messung, TAuto autoMode, TRichtlinie standard = richtKfz1)
{
    TSenItem item;
    TErgebnis &e = item.Ergebnis;
    e.ID = {ident, messung};
    e.Vol = 300;
    e.Messtyp = {static_cast<std::uint8_t>(standard), 0};
    e.Zeitpunkt = {2026, 3, 2, 10, 15, 0, 0};
    e.Sensor = {4321, 'A', 1, 99};
    e.CalDate = {2026, 1, 15};
    e.Auto = autoMode;
    return item;
}

class MeasUpload : public testing::Test
{
protected:
    MeasUpload()
    {
        settings.Options.SensPath = dir.path();
        meas.Reset();
    }

    // One measurement as a box window files it.
    static TBoxMeasurement Measurement(const TSenItem &item, int row = 0)
    {
        TBoxMeasurement measurement;
        measurement.Item = item;
        measurement.Force.Rate = 250;
        measurement.Force.Samples = MeasSample::ForceDigits(row, item.Ergebnis.Vol);
        return measurement;
    }
    static void FileInto(TMeas &target, const TSenItem &item, bool autoMode = false, int row = 0,
                         bool preLoad = false)
    {
        target.FileBoxMeasurement(Measurement(item, row), {.PreLoad = preLoad, .Auto = autoMode});
    }
    void File(const TSenItem &item, bool autoMode = false, int row = 0, bool preLoad = false)
    {
        FileInto(meas, item, autoMode, row, preLoad);
    }

    QString PathOf(int block, const TSenItem &item) const
    {
        return MeasFilePath(block, item.Ergebnis, QString(), settings.Options);
    }

    QTemporaryDir dir;
    TTestUploadSettings settings;
    THost host;
    TMeas meas{richtKein, settings, &host, &host};
};

TEST_F(MeasUpload, SubMeasurementsOfOneMultipleMeasurementShareAFile)
{
    File(Record(7, 1, aTriple));
    EXPECT_EQ(meas.Item(), 1);
    EXPECT_FALSE(meas.MayExist());
    File(Record(7, 2, aTriple), false, 1);
    EXPECT_EQ(meas.Item(), 2);
    EXPECT_TRUE(meas.MayExist()) << "the first one was saved";
    File(Record(7, 3, aTriple), false, 2);
    EXPECT_EQ(meas.Item(), 3);
    EXPECT_TRUE(meas.MayExist());
    EXPECT_EQ(SensorCount(meas.Rule().Sen), 3);
    EXPECT_EQ(meas.Rows().Count(), 3);
    EXPECT_EQ(meas.BlockNr(), 4) << "ident 7 follows the stored identity (0, 0)";
    EXPECT_EQ(settings.Nr, 4);
    EXPECT_EQ(settings.Id, (TMessIndex{7, 3}));

    TMeasFile back(PathOf(4, Record(7, 1, aTriple)));
    EXPECT_EQ(SensorCount(back.Rule().Sen), 3);
    EXPECT_EQ(back.Rows().Count(), 3);
    EXPECT_EQ(back.Rule().PropX.SensorName.isEmpty(), false);

    // A fourth record that does not follow (Messung 1 below the three slots) starts a new file.
    File(Record(7, 1, aTriple));
    EXPECT_EQ(meas.Item(), 1);
    EXPECT_EQ(meas.BlockNr(), 5) << "the same ident again is a new block";
    EXPECT_EQ(settings.Nr, 5);
}

TEST_F(MeasUpload, WhereARecordGoes)
{
    struct TCase
    {
        const char *name;
        TSenItem first;
        TSenItem second;
        bool fresh;     // the second goes into a new measurement object (another window's)
        bool preLoad;   // for the second
        bool blockFile; // the first one's file stays on the disk
        int item;
        int block;
    };
    const TCase cases[] = {
        {"Messung 0 always starts a new file", Record(3, 1, aDouble), Record(3, 0, aDouble), false, false,
         true, 1, 5},
        {"a file of an auto sequence is never continued", Record(3, 1, aMulti), Record(3, 2, aMulti), false,
         false, true, 1, 4},
        {"the same ident in the same block continues", Record(3, 1, aNone), Record(3, 1, aNone), false, false,
         true, 2, 4},
        {"a higher ident starts a file in the same block", Record(3, 1, aNone), Record(4, 1, aNone), true,
         false, true, 1, 4},
        {"the same ident starts a new block", Record(3, 1, aNone), Record(3, 1, aNone), true, false, true, 1,
         5},
        {"auto sequences: a smaller ident starts a new block", Record(3, 1, aMulti), Record(2, 1, aMulti),
         true, false, true, 1, 5},
        {"pre-load without a file of the block stays in it", Record(3, 1, aNone), Record(3, 1, aNone), true,
         true, false, 1, 4},
        {"pre-load with the file of the block", Record(3, 1, aNone), Record(3, 1, aNone), true, true, true, 1,
         5},
    };
    for (const TCase &c : cases) {
        settings.Nr = 4;
        settings.Id = {};
        TMeas first(richtKein, settings);
        first.Reset();
        FileInto(first, c.first);
        if (!c.blockFile)
            QFile::remove(first.UploadFileName());
        TMeas fresh(richtKein, settings);
        TMeas &target = c.fresh ? fresh : first;
        target.Reset();
        FileInto(target, c.second, false, 0, c.preLoad);
        EXPECT_EQ(target.Item(), c.item) << c.name;
        EXPECT_EQ(target.BlockNr(), c.block) << c.name;
        QDir(dir.path()).removeRecursively();
    }
}

TEST_F(MeasUpload, ASixthSlotIsRefusedBeforeAnythingChanges)
{
    for (std::uint8_t m = 1; m <= 5; ++m)
        File(Record(9, m, aQuint), false, m - 1);
    const TSen before = meas.Rule().Sen;
    EXPECT_THROW(File(Record(9, 6, aQuint), false, 5), ERangeError);
    EXPECT_EQ(meas.Rule().Sen, before);
    EXPECT_EQ(meas.Item(), 5);
}

TEST_F(MeasUpload, TheBoxStandardOrTheCurrentOne)
{
    File(Record(1, 1, aNone, richtTutX));
    EXPECT_EQ(meas.Rule().Richtlinie(), richtTutX);
    settings.Options.SensFlags.include(sfChangeRule);
    File(Record(2, 1, aNone, richtTutX));
    EXPECT_EQ(meas.Rule().Richtlinie(), richtKom);
}

TEST_F(MeasUpload, InMemoryOnlyStillAdvancesTheNumbering)
{
    settings.NoFiles = true;
    settings.Id = TMessIndex{9, 1};
    meas.Reset();
    File(Record(5, 1, aNone), true);
    EXPECT_EQ(meas.MeasFile().GetFileState(), fsVirtual);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(settings.Nr, 5);
    EXPECT_EQ(settings.Id, (TMessIndex{5, 1}));
    EXPECT_EQ(host.Stored, 1);

    // Without Auto the file is written all the same.
    File(Record(6, 1, aNone), false);
    EXPECT_TRUE(QFile::exists(PathOf(5, Record(6, 1, aNone))));
    EXPECT_EQ(settings.Id, (TMessIndex{6, 1}));
}

TEST_F(MeasUpload, WithdrawingTheMeasurementFiledLast)
{
    // The first of a new file: the file goes.
    settings.Id = TMessIndex{9, 9};
    meas.Reset();
    File(Record(7, 1, aNone));
    const QString first = PathOf(5, Record(7, 1, aNone));
    ASSERT_TRUE(QFile::exists(first));
    const TMessIndex before = TMessIndex{0, 0};
    ASSERT_NE(meas.Rule().Valid, fUndef);
    meas.StoreDone();
    EXPECT_EQ(meas.Rule().Valid, fUndef) << "the rating goes with the measurement";
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(SensorCount(meas.Rule().Sen), 0);
    EXPECT_EQ(meas.Rows().Count(), 0);
    EXPECT_EQ(meas.MeasFile().GetFileState(), fsEmpty);
    EXPECT_EQ(settings.Id, before);
    EXPECT_EQ(settings.Nr, 5) << "the block number is not taken back";

    // A later single measurement of the same file: only its slot and row go, the file is saved again.
    meas.Reset();
    File(Record(8, 1, aNone));
    File(Record(8, 2, aNone), false, 1);
    ASSERT_TRUE(meas.MayExist());
    meas.StoreDone();
    EXPECT_EQ(SensorCount(meas.Rule().Sen), 1);
    EXPECT_EQ(meas.Rows().Count(), 1);
    EXPECT_EQ(settings.Id, (TMessIndex{8, 1}));
    TMeasFile back(meas.UploadFileName());
    EXPECT_EQ(SensorCount(back.Rule().Sen), 1);
    EXPECT_EQ(back.Rows().Count(), 1);
    meas.StoreDone();
    EXPECT_TRUE(QFile::exists(meas.UploadFileName())) << "withdrawn once only";

    // A sub-measurement of a multiple measurement: the whole file goes.
    File(Record(9, 1, aDouble));
    File(Record(9, 2, aDouble), false, 1);
    const QString multiple = meas.UploadFileName();
    meas.StoreDone();
    EXPECT_FALSE(QFile::exists(multiple));
}

TEST_F(MeasUpload, WithdrawingAMeasurementKeptInMemoryLeavesAFileOfThatName)
{
    File(Record(7, 1, aNone));
    const QString path = meas.UploadFileName();
    settings.NoFiles = true;
    settings.Nr = 4; // the same block and ident again, as after another program's upload
    meas.Reset();
    File(Record(7, 1, aNone), true, 0, true);
    ASSERT_EQ(meas.UploadFileName(), path);
    meas.StoreDone();
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(MeasUpload, RefusedOverwriteLeavesFileAndOptions)
{
    File(Record(3, 1, aNone));
    const QString path = meas.UploadFileName();
    const QByteArray bytes = MeasSample::FileBytes(path);
    bool asked = false;
    // Another window files a measurement of the same block and ident.
    TMeas other(richtKein, settings, &host, &host);
    other.SetOnFileExists([&](const QString &, bool &) { return asked = true, false; });
    settings.Id = TMessIndex{2, 1};
    other.Reset();
    FileInto(other, Record(3, 1, aNone), false, 4);
    EXPECT_TRUE(asked);
    EXPECT_EQ(MeasSample::FileBytes(path), bytes);
    EXPECT_EQ(settings.Nr, 4);
    EXPECT_EQ(settings.Id, (TMessIndex{2, 1}));
    EXPECT_EQ(host.Stored, 1) << "only the first upload reached the plug-ins";
}

// The measuring window files a run with nobody to ask: the files of a series from before, under the
// names this block would give (the options that numbered them are gone), stay as they are, and the run
// begins the first block whose name is free.
TEST_F(MeasUpload, WithNobodyToAskAFileFromBeforeIsNeverReplaced)
{
    const TSenItem run = Record(1, 0, aNone);
    const QString before[] = {PathOf(4, run), PathOf(5, run)};
    for (const QString &path : before)
        MeasSample::PutFile(path, "vorher");
    settings.Nr = 4;
    meas.Reset();
    File(run, true);
    EXPECT_EQ(meas.BlockNr(), 6);
    EXPECT_EQ(meas.UploadFileName().toStdString(), PathOf(6, run).toStdString());
    EXPECT_TRUE(QFile::exists(PathOf(6, run)));
    for (const QString &path : before)
        EXPECT_EQ(MeasSample::FileBytes(path).toStdString(), "vorher") << path.toStdString();
    EXPECT_EQ(settings.Nr, 6);
    EXPECT_EQ(settings.Id, (TMessIndex{1, 1}));

    // The next run of that series follows in its block.
    File(Record(2, 0, aNone), true);
    EXPECT_EQ(meas.BlockNr(), 6);
    EXPECT_EQ(meas.UploadFileName().toStdString(), PathOf(6, Record(2, 0, aNone)).toStdString());
}

TEST_F(MeasUpload, NamesFromPlugInAndDde)
{
    // Neither: the name of the path.
    File(Record(1, 1, aNone), true);
    EXPECT_EQ(meas.MeasName(), QFileInfo(meas.UploadFileName()).completeBaseName());

    // A plug-in has data; its series name moves the file with sfMoveFile, and an existing file there is
    // overwritten without asking.
    host.Names =
        TPlugInNames{QStringLiteral("Kunde Süd"), QStringLiteral("Halle 3"), QStringLiteral("Tor 2"),
                     QStringLiteral("Bemerkung"), QStringLiteral("ID-77"),   QStringLiteral("AB12-345")};
    settings.Options.SensFlags.include(sfMoveFile);
    const QString named = NamedMeasFilePath(QStringLiteral("AB12-345"), PathOf(4, Record(2, 1, aNone)));
    QDir().mkpath(QFileInfo(named).path());
    MeasSample::PutFile(named, "old");
    meas.SetOnFileExists([](const QString &, bool &) -> bool {
        ADD_FAILURE() << "asked";
        return false;
    });
    File(Record(2, 1, aNone), true);
    EXPECT_EQ(meas.MeasName(), QStringLiteral("AB12-345"));
    EXPECT_EQ(meas.UploadFileName(), named);
    EXPECT_TRUE(named.contains(QStringLiteral("/AB12/")));
    EXPECT_NE(MeasSample::FileBytes(named), QByteArray("old"));
    EXPECT_EQ(meas.IdentName(), QStringLiteral("ID-77"));
    EXPECT_EQ(meas.Rule().Prop.Bas.Kunde.ToString(), QStringLiteral("Kunde Süd"));
    EXPECT_EQ(meas.Rule().Bemerkung, QStringLiteral("Bemerkung"));

    // A DDE serial number wins over the plug-in's series name; the object name replaces the plug-in's.
    host.Dde[QStringLiteral("SerialNumber")] = QStringLiteral("  SN 4711 ");
    host.Dde[QStringLiteral("ObjectName")] = QStringLiteral(" Rampe ");
    File(Record(3, 1, aNone), true);
    EXPECT_EQ(meas.MeasName(), QStringLiteral("SN 4711"));
    EXPECT_EQ(meas.Rule().Prop.Bas.Objekt.ToString(), QStringLiteral("Rampe"));
    EXPECT_TRUE(host.Dde[QStringLiteral("SerialNumber")].isEmpty()) << "the item is emptied";
}

TEST_F(MeasUpload, PropertyListEndsWithFileAndCalibration)
{
    File(Record(1, 1, aNone));
    TPropList list;
    list.Add(QStringLiteral("Stale"), QStringLiteral("x"));
    meas.GetPropList(list);
    EXPECT_EQ(list.Find(QStringLiteral("Stale")), nullptr);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].Name(), QStringLiteral("Rule"));
    EXPECT_EQ(list.Value(QStringLiteral("File")), meas.UploadFileName());
    EXPECT_EQ(list.Value(QStringLiteral("Calib")), DatumToStr(TDatum{2026, 1, 15}, false));
}

TEST_F(MeasUpload, EndAndLoadEndTheUploadState)
{
    std::vector<bool> told;
    meas.OnMeasChanged = [&](TMeasUpload &, bool withdrawn) { told.push_back(withdrawn); };
    File(Record(1, 1, aNone));
    EXPECT_TRUE(meas.InUpload());
    meas.EndUpload();
    meas.EndUpload();
    EXPECT_EQ(told, (std::vector<bool>{false}));
    const QString path = meas.UploadFileName();
    meas.LoadFile(path);
    EXPECT_FALSE(meas.IsUpload());
    meas.StoreDone();
    EXPECT_TRUE(QFile::exists(path)) << "a loaded file is no upload to withdraw";
    EXPECT_EQ(meas.MeasName(), QFileInfo(path).completeBaseName());
}

// The road of a measurement from the box to its file, without a window: a box record with its curves
// in, the filed ".qzdx" with its rows and figures out, the same whichever way the box handed over the
// travel.
TEST_F(MeasUpload, ABoxRecordWithItsCurvesBecomesAFiledMeasurement)
{
    constexpr int Skew = 2;
    const TSamples force = MeasSample::ForceDigits(0, 300);
    TSamples travel;
    TSamples both;
    for (std::size_t i = 0; i < force.size() / Skew; ++i) {
        travel.push_back(std::int16_t(8 * i));
        both.insert(both.end(), {force[Skew * i], force[Skew * i + 1], travel.back()});
    }
    const struct
    {
        const char *Name;
        TBoxTravel Form;
        TSamples Force; // as the box sends it
        TSamples Travel;
    } cases[] = {
        {"force only", btrNone, force, {}},
        {"travel apart", btrApart, force, travel},
        {"travel interleaved", btrInterleaved, both, {}},
    };
    // The figures of a row as the file stores them.
    const auto stored = [](const TResItem &figures) {
        std::array<std::uint8_t, TResItem::Size> bytes{};
        figures.Encode(bytes.data(), StandardRuleClass(richtKfz1));
        return bytes;
    };
    std::optional<std::array<std::uint8_t, TResItem::Size>> first;
    std::uint8_t ident = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TBoxMeasurement measurement;
        measurement.Item = Record(ident++, 1, aNone);
        TErgebnis &ergebnis = measurement.Item.Ergebnis;
        ergebnis.Vol = std::uint16_t(c.Force.size());
        ergebnis.Interleave = c.Form == btrNone ? 0 : Skew;
        measurement.Force = {500, cdNone, {}, c.Force};
        measurement.TravelForm = c.Form;
        measurement.Travel = c.Travel;
        measurement.Increment = 0.25;
        measurement.TravelOffset = 10;
        meas.FileBoxMeasurement(measurement, {});

        ASSERT_TRUE(meas.UploadFileName().endsWith(QStringLiteral(".qzdx")));
        TMeasFile back(meas.UploadFileName());
        ASSERT_EQ(back.MeasFile().LoadError(), leOk);
        ASSERT_EQ(back.Rows().Count(), 1);
        const TRow &row = back.Rows()[0];
        ASSERT_EQ(row.F().Len(), int(force.size())) << "the force alone";
        for (int i : {0, 80, 150, 299})
            EXPECT_DOUBLE_EQ(row.F().Get(i), RawToForce(force[std::size_t(i)], richtKfz1)) << i;
        EXPECT_DOUBLE_EQ(row.Rate(), 500);
        if (c.Form == btrNone) {
            EXPECT_EQ(row.S(), nullptr);
        } else {
            ASSERT_NE(row.S(), nullptr);
            ASSERT_EQ(row.S()->Len(), int(force.size())) << "one travel value per force sample";
            // A box digit of travel is a sixteenth of the increment, after the offset.
            for (int i : {0, 1, 2, 151, 299})
                EXPECT_DOUBLE_EQ(row.S()->Get(i), 10 + 0.25 * travel[std::size_t(i / Skew)] / 16) << i;
        }
        // The figures, evaluated before the save, as the file keeps them.
        const TResItem &figures = back.Rule().Res[1];
        EXPECT_DOUBLE_EQ(figures.None.Fmax,
                         RawToForce(*std::max_element(force.begin(), force.end()), richtKfz1));
        EXPECT_EQ(back.Rule().Valid, meas.Rule().Valid);
        if (c.Form == btrNone)
            continue;
        if (!first)
            first = stored(figures);
        EXPECT_EQ(stored(figures), *first) << "the same run, whatever way its travel came";
    }

    // Codec bytes stand for whole newtons, an interleaved curve for box digits: they are not parted.
    TBoxMeasurement coded;
    coded.Item = Record(ident, 1, aNone);
    coded.Item.Ergebnis.Interleave = Skew;
    coded.Force = {500, cd2To8Bit, TCompress(cd2To8Bit, both).Encode(), {}};
    coded.TravelForm = btrInterleaved;
    EXPECT_THROW(meas.FileBoxMeasurement(coded, {}), EMorvellant);
}

TEST(BoxRows, BoxCurvesBecomeTheForceChannel)
{
    TErgebnis ergebnis;
    ergebnis.Vol = 5;
    // Each form at its scale: the uncoded digits are 1/16 N, the codec digits whole newtons.
    const TSamples digits{16, 32, 48, 32, 16};
    TCompress box(cd2To8Bit, {1, 2, 3, 2, 1});
    TBoxCurve coded{250, cd2To8Bit, box.Encode(), {}};
    TBoxCurve straight{250, cdNone, {}, digits};
    for (const TBoxCurve &curve : {coded, straight}) {
        TRow row;
        SetBoxForce(row, ergebnis, richtKfz1, curve);
        EXPECT_EQ(row.F().Profile(), (TData{1, 2, 3, 2, 1}));
        EXPECT_DOUBLE_EQ(row.Rate(), 250);
    }
    TRow pound;
    SetBoxForce(pound, ergebnis, richtApta, straight);
    EXPECT_EQ(pound.F().Physic(), puPoundForce);
    EXPECT_NEAR(pound.F().Profile()[1], RawToForce(32, richtApta), 1e-9);

    TRow row;
    EXPECT_THROW(SetBoxForce(row, ergebnis, richtKfz1, TBoxCurve{0, cdNone, {}, digits}), EMorvellant);
    ergebnis.Vol = 4;
    EXPECT_THROW(SetBoxForce(row, ergebnis, richtKfz1, straight), EMorvellant);
    EXPECT_TRUE(row.F().Profile().empty());
}

} // namespace
