// The measuring window against the simulated box: the operator's buttons, the live values, the result
// with its rating, the filing of each measurement, the DDE and plug-in commands and the travel offset.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Form_Mess.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/NumberFormat.h"
#include "measurement/Files.Meas.h"
#include "ui/FormTypes.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class MeasureWindowTest : public testing::Test
{
protected:
    BoxRig rig;
    QPointer<TFormMess> form;

    void SetUp() override
    {
        form = TFormSensor::New<TFormMess>(nullptr);
        QCoreApplication::postEvent(form, new TStartNotice(QString()));
        form->show();
        ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "the box is ready";
    }

    QPushButton *Button(const char *name) const
    {
        return form->findChild<QPushButton *>(QLatin1String(name));
    }
    // Presses Start and waits for the result of the run; answers the file it was filed into.
    QString MeasureOnce()
    {
        const QString before = rig.meas->UploadFileName();
        QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return form->Enabled().contains(cbSpeich); }, 20000)) << "a result";
        EXPECT_TRUE(WaitFor([&] { return rig.meas->UploadFileName() != before; })) << "filed";
        return rig.meas->UploadFileName();
    }
};

TEST_F(MeasureWindowTest, AMeasurementShowsLiveValuesThenItsRatedResultAndIsFiled)
{
    QStringList live;
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!form->DisplayKraft().isEmpty() && !form->Enabled().contains(cbSpeich) &&
                (live.isEmpty() || live.back() != form->DisplayKraft()))
                live.append(form->DisplayKraft());
            return form->Enabled().contains(cbSpeich);
        },
        20000));
    EXPECT_GE(live.size(), 2) << "the force changes while the box measures: "
                              << live.join(u' ').toStdString();
    EXPECT_TRUE(Button("BitBtnSpeichern")->isEnabled());
    EXPECT_FALSE(Button("BitBtnStart")->isEnabled());
    const double peak = form->MeasModel().Measures().Spitzenkraft;
    EXPECT_GT(peak, 0.0);
    EXPECT_EQ(form->DisplayKraft(), FloatToStrPrec(4, 1, peak));
    Keep(*form, "MeasureResult");

    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(rig.meas->UploadFileName()); }));
    const QString file = rig.meas->UploadFileName();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".qzdx")));
    EXPECT_TRUE(file.startsWith(rig.options.SensPath));
    ASSERT_TRUE(WaitFor([&] { return form->MeasModel().UpldMode() == smOff; }));
    const TValid valid = rig.meas->Rule().Valid;
    EXPECT_EQ(form->MeasModel().Measures().Bewertung, valid) << "the window shows the rating of the filing";
    EXPECT_EQ(form->ResultColor(), valid == fGood  ? QColor(Qt::green)
                                   : valid == fBad ? QColor(Qt::red)
                                                   : form->palette().color(QPalette::Button));
    TMeasFile back(file);
    ASSERT_EQ(back.MeasFile().LoadError(), leOk);
    EXPECT_EQ(back.Rule().Valid, valid) << "the file reloads with the same result";

    QTest::mouseClick(Button("BitBtnSpeichern"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "ready again";
    EXPECT_EQ(form->DdeItem(QStringLiteral("Saved")), QStringLiteral("T"));
}

TEST_F(MeasureWindowTest, DdePokesAnswerInTheErrorItem)
{
    const struct
    {
        const char *Word;
        const char *Error;
    } table[] = {{"foo", "Anforderung unbekannt"},
                 {"Close", "Funktion nicht verfügar"},
                 {"Save", "Funktion nicht verfügar"}};
    for (const auto &row : table) {
        form->PokeMeasuring(QString::fromUtf8(row.Word));
        EXPECT_EQ(form->DdeItem(QStringLiteral("Error")), QString::fromUtf8(row.Error)) << row.Word;
    }
    form->PokeMeasuring(QStringLiteral("  start "));
    EXPECT_EQ(form->DdeItem(QStringLiteral("Error")), QString())
        << "the word in lower case with blanks starts";
    ASSERT_TRUE(WaitFor([&] { return !form->Enabled().contains(cbStart); }, 20000)) << "the box measures";
    form->PokeMeasuring(QStringLiteral("Start"));
    EXPECT_EQ(form->DdeItem(QStringLiteral("Error")), QStringLiteral("Funktion nicht verfügar"));
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbSpeich); }, 20000));
    form->PokeMeasuring(QStringLiteral("save"));
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbStart); }, 20000));
}

TEST_F(MeasureWindowTest, APlugInGetsOneCommandPerModeChange)
{
    EXPECT_EQ(form->HostCommand(3, 0), 0) << "neither start nor save";
    EXPECT_EQ(form->HostCommand(2, 0), 0) << "nothing to save while ready";
    EXPECT_EQ(form->HostCommand(1, 25), 1);
    EXPECT_EQ(form->MeasModel().WegOffset(), 25.0);
    EXPECT_EQ(form->HostCommand(1, 25), 0) << "the second start without a mode change in between";
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbSpeich); }, 20000));
    EXPECT_EQ(form->HostCommand(2, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbStart); }, 20000));
}

TEST_F(MeasureWindowTest, TravelOffsetFromTheDisplayAndCleared)
{
    form->OffsetFromDisplay();
    EXPECT_EQ(form->MeasModel().WegOffset(), form->MeasModel().WegWert());
    form->ClearOffset();
    EXPECT_EQ(form->MeasModel().WegOffset(), 0.0);
}

TEST_F(MeasureWindowTest, ThreeMeasurementsGiveThreeFiles)
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files.append(MeasureOnce());
        QTest::mouseClick(Button("BitBtnSpeichern"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000));
    }
    files.removeDuplicates();
    EXPECT_EQ(files.size(), 3);
    for (const QString &file : files) {
        TMeasFile back(file);
        EXPECT_EQ(back.MeasFile().LoadError(), leOk) << file.toStdString();
        EXPECT_NE(back.Rule().Valid, fUndef) << "rated: " << file.toStdString();
    }
}
} // namespace
