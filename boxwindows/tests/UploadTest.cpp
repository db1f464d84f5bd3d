// The upload model and windows: the estimate, the reading of an older
// box's memory over a pseudo-terminal into files, and the folder dialog they share with the measuring window.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Form_Mess.h"
#include "boxwindows/Upload.Dlgs.h"
#include "boxwindows/Upload.Forms.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "ui/controls/FormTypes.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {
TEST(UploadEstimateTest, TenThousandSamples)
{
    EXPECT_EQ(TUploadAllModel::Estimate(10000, true), (std::pair<int, int>{20, 2}));
    EXPECT_EQ(TUploadAllModel::Estimate(10000, false), (std::pair<int, int>{20, 6}));
    EXPECT_EQ(TUploadAllModel::Estimate(0, false), (std::pair<int, int>{0, 0}));
}

class OlderUploadTest : public testing::Test
{
protected:
    BoxRig rig{BoxRig::bkOlder};

    // Three measurements stored in the box through the measuring window's buttons.
    void MeasureThree()
    {
        rig.OlderMeasurement();
        QPointer<TFormMess> form = TFormSensor::New<TFormMess>(nullptr, *rig.windows);
        form->show();
        auto *start = form->findChild<QPushButton *>(QStringLiteral("BitBtnStart"));
        auto *save = form->findChild<QPushButton *>(QStringLiteral("BitBtnSpeichern"));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(WaitFor([&] { return start->isEnabled(); }, 20000));
            rig.NextSingle();
            QTest::mouseClick(start, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return save->isEnabled(); }, 20000));
            QTest::mouseClick(save, Qt::LeftButton);
        }
        ASSERT_TRUE(WaitFor([&] { return start->isEnabled(); }, 20000));
        delete form.data();
    }
};

TEST_F(OlderUploadTest, AnUploadOfAllFilesEveryStoredMeasurement)
{
    MeasureThree();
    QPointer<TFormUploadAll> form = TFormSensor::New<TFormUploadAll>(nullptr, *rig.windows);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->ButtonStartStop()->isEnabled(); }, 20000));
    EXPECT_EQ(form->Umfang(), QStringLiteral("3 Messungen"));
    EXPECT_NE(form->KByte(), QStringLiteral("0"));
    Keep(*form, "UploadAll");
    QTest::mouseClick(form->ButtonStartStop(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !form; }, 30000)) << "the window closes when the upload ends";
    const QStringList files = rig.Files();
    ASSERT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    for (const QString &file : files) {
        TMeasFile back(rig.folder.filePath(file));
        ASSERT_EQ(back.MeasFile().LoadError(), leOk) << file.toStdString();
        EXPECT_EQ(back.Rows()[0].F().Profile().size(), std::size_t(rig.storedVolume)) << "the whole curve";
        const TValid filed = back.Rule().Valid;
        back.Calc();
        EXPECT_EQ(back.Rule().Valid, filed) << "rated as filed";
    }
}

TEST_F(OlderUploadTest, TheOneShotUploadTakesTheTravelOffsetInTheUsersFormat)
{
    MeasureThree();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QPointer<TFormUploadOne> form = TFormSensor::New<TFormUploadOne>(nullptr, *rig.windows);
    QCoreApplication::postEvent(form, new TStartNotice(QStringLiteral("12,5")));
    form->show();
    EXPECT_TRUE(WaitFor([&] { return !form || form->UploadModel().WegOffset() == 12.5; }));
    QLocale::setDefault(before);
    ASSERT_TRUE(WaitFor([&] { return !form; }, 30000)) << "the window closes itself";
    EXPECT_EQ(rig.Files().size(), 1u) << "the last sequence: one measurement";
    EXPECT_FALSE(rig.meas->InUpload()) << "the upload was ended";
}
// An older box whose memory holds one measurement with travel, one travel sample per two force
// samples. A firmware that keeps the curves apart sends them in two compressed transfers; an older one
// (or the old curve job chosen by debug flag) sends them interleaved in one plain transfer.
struct TTravelCase
{
    const char *Name;
    uint16_t Build;
    bool OldJob;
};

void PrintTo(const TTravelCase &travelCase, std::ostream *out)
{
    *out << travelCase.Name;
}

class TravelUploadTest : public testing::TestWithParam<TTravelCase>
{
protected:
    static constexpr int Skew = 2;

    TravelUploadTest()
    {
        rig.older->SetVersion(GetParam().Build);
        if (GetParam().OldJob)
            SetDebugFlags(TDebugFlags{debugAltesVerlaufTelegramm_OTR2});
        for (int i = 0; i < 300; ++i)
            force.push_back(int16_t(1600 * std::sin(M_PI * i / 300)));
        for (int i = 0; i < 300 / Skew; ++i)
            travel.push_back(int16_t(40 * i));
        TSamples both;
        for (int i = 0; i < 300 / Skew; ++i)
            both.insert(both.end(), {force[std::size_t(Skew * i)], force[std::size_t(Skew * i + 1)],
                                     travel[std::size_t(i)]});

        TErgebnis ergebnis;
        ergebnis.ID = {1, 0};
        ergebnis.Vol = uint16_t(GetParam().OldJob ? both.size() : force.size());
        ergebnis.Messtyp = {uint8_t(rig.older->Param(2, 0).value_or(0)), 0};
        ergebnis.Zeitpunkt = rig.older->Clock();
        ergebnis.Rate = 3; // 500 Hz
        ergebnis.Interleave = Skew;
        TResultat resultat;
        resultat.Values[0] = *std::max_element(force.begin(), force.end());
        TBelegung table;
        table.Items[1] = {ergebnis.ID, ergebnis.Vol};

        rig.box.Standing(jobBelegung, RecordBytes(table));
        rig.box.StandingWith(jobErgebnis, [ergebnis](TFakeBox &peer, const TSegment &request) {
            return peer.Frame(jobErgebnis, RecordBytes(request.Dat[0] == 1 ? ergebnis : TErgebnis{}));
        });
        rig.box.Standing(jobResultat, RecordBytes(resultat));
        rig.box.StandingWith(jobKomprim, [this](TFakeBox &peer, const TSegment &request) {
            const TKompAnf asked = request.Get<TKompAnf>();
            TCompress compress(cd2To8Bit, asked.Komponente == 0 ? force : travel);
            const QByteArray coded = compress.Encode();
            return peer.Frame(jobKomprim, QByteArray(1, char(compress.Codec())) + coded);
        });
        rig.box.Standing(jobVerlauf, TCompress(cdNone, both).Encode());
        rig.box.Standing(jobLoeschen, {});
    }
    ~TravelUploadTest() override { SetDebugFlags({}); }

    BoxRig rig{BoxRig::bkOlder};
    TSamples force;
    TSamples travel;
};

TEST_P(TravelUploadTest, TheTravelCurveIsFiledBesideTheForce)
{
    QPointer<TFormUploadAll> form = TFormSensor::New<TFormUploadAll>(nullptr, *rig.windows);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->ButtonStartStop()->isEnabled(); }, 20000));
    QTest::mouseClick(form->ButtonStartStop(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !form; }, 30000));
    const QStringList files = rig.Files();
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    TMeasFile back(rig.folder.filePath(files[0]));
    ASSERT_EQ(back.MeasFile().LoadError(), leOk);
    const TRow &row = back.Rows()[0];
    const TRichtlinie standard = back.Rule().Richtlinie();
    ASSERT_EQ(row.F().Len(), int(force.size())) << "the force alone, without travel samples";
    for (std::size_t i : {0, 75, 150, 299})
        EXPECT_DOUBLE_EQ(row.F().Get(int(i)), RawToForce(force[i], standard)) << i;
    ASSERT_NE(row.S(), nullptr) << "the travel channel";
    ASSERT_EQ(row.S()->Len(), int(force.size())) << "one travel value per force sample";
    for (std::size_t i : {0, 1, 2, 3, 298, 299})
        EXPECT_DOUBLE_EQ(row.S()->Get(int(i)), RawToDistance(travel[i / Skew], standard)) << i;
    const std::vector<TSegment> transfers = rig.box.Requests(GetParam().OldJob ? jobVerlauf : jobKomprim);
    EXPECT_EQ(transfers.size(), GetParam().OldJob ? 1u : 2u);
}

// The simulated box keeps no measurements: the window says so once, in German, and stays usable with
// nothing to start; it closes as any other. (A login that failed at every cycle of the box brought an
// error back as often as it was closed, and the window with it could not be left.)
TEST(SimulatedUploadTest, TheWindowSaysOnceThatTheBoxKeepsNoMeasurementsAndCloses)
{
    BoxRig rig;
    QStringList warnings;
    const int subscription = TDlgMessageWarning::Subscribe(
        [&warnings](QObject *, TDlgMessageWarning &message) { warnings << message.Value; });
    QPointer<TFormUploadAll> form = TFormSensor::New<TFormUploadAll>(nullptr, *rig.windows);
    form->show();
    EXPECT_TRUE(WaitFor([&] { return !warnings.isEmpty(); }, 20000));
    // Many cycles of the box, each of which once brought the error back.
    WaitFor([] { return false; }, 3000);
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("Diese Box speichert keine Messungen, es gibt nichts zu laden.")});
    EXPECT_TRUE(rig.unanswered.isEmpty()) << rig.unanswered.join(u'|').toStdString();
    EXPECT_FALSE(form->ButtonStartStop()->isEnabled());
    Keep(*form, "UploadSimulated");
    form->close();
    EXPECT_TRUE(WaitFor([&] { return !form; }, 20000)) << "the window closes";
    TDlgMessageWarning::Unsubscribe(subscription);
}

// The folder dialog belongs to the window that was active when it was first needed. Once that window is
// gone, the next window that asks for a folder gets a dialog made again (the one kept before was freed
// with its window and used after that).
TEST(UploadFolder, TheDialogIsMadeAgainAfterTheWindowItBelongedToIsGone)
{
    TOptions options;
    options.SensPath = QStringLiteral("/kein/Ordner");
    TUploadDlgs dlgs(options);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QWidget window;
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QPointer<QFileDialog> shown;
        QTimer::singleShot(0, [&shown] {
            shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (shown)
                shown->reject();
        });
        EXPECT_FALSE(dlgs.ChooseFolder()) << "cancelled";
        ASSERT_TRUE(shown) << "the folder dialog was shown";
        EXPECT_EQ(shown->parentWidget(), &window);
        EXPECT_EQ(options.SensPath, QStringLiteral("/kein/Ordner"));
    }
}

INSTANTIATE_TEST_SUITE_P(Firmware, TravelUploadTest,
                         testing::Values(TTravelCase{"Discrete", 60, false},
                                         TTravelCase{"Interleaved", 40, true}),
                         [](const testing::TestParamInfo<TTravelCase> &info) { return info.param.Name; });
} // namespace
