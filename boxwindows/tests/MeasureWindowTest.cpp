// The measuring window against the simulated box: the operator's buttons, the live values, the result
// with its rating, the filing of each measurement, the DDE and plug-in commands and the travel offset.
#include "app/main/DDE.Form.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/Form_Mess.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/DDE.Client.h"
#include "foundation/base/DDE.Server.h"
#include "foundation/base/NumberFormat.h"
#include "measurement/Files.Meas.h"
#include "ui/controls/FormTypes.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

using testing::Contains;
using testing::Key;
using testing::Not;
using testing::Pair;

namespace {
// The window in the program around it: the rig, and the program's DDE form on a service of this test
// program's own that a client watches.
class MeasureWindowTest : public testing::Test
{
protected:
    BoxRig rig;
    const QString service = QStringLiteral("MeasureWindow-%1").arg(QCoreApplication::applicationPid());
    TDdeServer server{service};
    TFormDDE dde{server};
    TDdeAdvise advise{service, QStringLiteral("System")};
    QList<std::pair<QString, QString>> advised;
    QPointer<TFormMess> form;

    void SetUp() override
    {
        ASSERT_TRUE(server.Registered());
        advise.OnAdvise = [this](const QString &item, const QString &text) { advised.append({item, text}); };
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
    void Poke(const char *item, const QString &text)
    {
        QString error;
        EXPECT_TRUE(DdePoke(service, QStringLiteral("System"), QLatin1String(item), text, &error))
            << error.toStdString();
    }
    QString Request(const char *item)
    {
        QString text, error;
        EXPECT_TRUE(DdeRequest(service, QStringLiteral("System"), QLatin1String(item), text, &error))
            << error.toStdString();
        return text;
    }
    // A DDE client's command word; the answer it reads from "Error" right after.
    QString Command(const QString &word)
    {
        Poke("Measuring", word);
        return Request("Error");
    }
    // Waits for every announcement made so far: one last change comes after them.
    void Settle()
    {
        TDdeServerItem marker(dde.System(), QStringLiteral("Marker"));
        marker.SetText(QString());
        ASSERT_TRUE(WaitFor([&] { return !advised.isEmpty() && advised.back().first == marker.Name(); }));
        advised.removeLast();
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
    ASSERT_NE(valid, fUndef);
    EXPECT_EQ(Request("MeasState"), valid == fGood ? QStringLiteral("Ok") : QStringLiteral("Nok"));
    EXPECT_EQ(Request("Force"), FloatToStrPrec(4, 1, peak));
    EXPECT_EQ(Request("Saved"), QStringLiteral("F"));
    TMeasFile back(file);
    ASSERT_EQ(back.MeasFile().LoadError(), leOk);
    EXPECT_EQ(back.Rule().Valid, valid) << "the file reloads with the same result";

    QTest::mouseClick(Button("BitBtnSpeichern"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "ready again";
    EXPECT_EQ(Request("Saved"), QStringLiteral("T"));
}

TEST_F(MeasureWindowTest, DdeCommandsAnswerInTheErrorItem)
{
    const struct
    {
        const char *Word;
        const char *Error;
    } table[] = {{"foo", "Anforderung unbekannt"},
                 {"Close", "Funktion nicht verfügar"},
                 {"Save", "Funktion nicht verfügar"},
                 {"Save\nStart", "Funktion nicht verfügar"}};
    for (const auto &row : table)
        EXPECT_EQ(Command(QString::fromUtf8(row.Word)), QString::fromUtf8(row.Error)) << row.Word;
    EXPECT_EQ(Command(QStringLiteral("  start \nSave")), QString())
        << "the first line's word in lower case with blanks starts";
    EXPECT_EQ(Request("Measuring"), QStringLiteral("  start \nSave"));
    ASSERT_TRUE(WaitFor([&] { return !form->Enabled().contains(cbStart); }, 20000)) << "the box measures";
    EXPECT_EQ(Command(QStringLiteral("Start")), QStringLiteral("Funktion nicht verfügar"));
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbSpeich); }, 20000));
    EXPECT_EQ(Command(QStringLiteral("save")), QString());
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbStart); }, 20000));
}

// A client that watches the items hears the window's closing as "Close"; force, saved state and the
// last answer are emptied without a word. Commands then find no window.
TEST_F(MeasureWindowTest, ClosingTheWindowIsAnnouncedAndTheCommandsComeBack)
{
    MeasureOnce();
    EXPECT_EQ(Command(QStringLiteral("Save")), QString());
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbStart); }, 20000));
    ASSERT_NE(Request("Force"), QString());
    Settle();
    EXPECT_THAT(advised, Contains(Pair("Saved", "T")));
    advised.clear();

    form->close();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }));
    Settle();
    ASSERT_FALSE(advised.isEmpty());
    EXPECT_EQ(advised.back(), std::pair(QStringLiteral("MeasState"), QStringLiteral("Close")));
    for (const char *item : {"Force", "Saved", "Error", "Measuring"}) {
        EXPECT_THAT(advised, Not(Contains(Key(QLatin1String(item))))) << item;
        EXPECT_EQ(Request(item), QString()) << item;
    }

    EXPECT_EQ(Command(QStringLiteral("Start")), QStringLiteral("Messfenster fehlt"));
    EXPECT_EQ(Request("Measuring"), QStringLiteral("Start")) << "the word stays";
    EXPECT_TRUE(WaitFor([&] {
        return advised.contains(std::pair(QStringLiteral("Error"), QStringLiteral("Messfenster fehlt")));
    }));
}

// The object name and serial number a client pokes name the next measurement filed, which takes them.
TEST_F(MeasureWindowTest, AMeasurementFiledAfterAPokeCarriesTheObjectName)
{
    Poke("ObjectName", QStringLiteral("  Tür 4711, Halle ") + QString(60, u'x'));
    Poke("SerialNumber", QStringLiteral(" S-0815 "));
    const QString named = MeasureOnce();
    TMeasFile back(named);
    ASSERT_EQ(back.MeasFile().LoadError(), leOk);
    EXPECT_EQ(back.Rule().Prop.Bas.Objekt.ToString(), QStringLiteral("Tür 4711, Halle ") + QString(47, u'x'))
        << "trimmed and cut to 63 characters";
    EXPECT_EQ(rig.meas->MeasName(), QStringLiteral("S-0815"));
    EXPECT_EQ(Request("ObjectName"), QString());
    EXPECT_EQ(Request("SerialNumber"), QString());
    Settle();
    EXPECT_THAT(advised, Contains(Pair("ObjectName", ""))) << "a watching client sees the item taken";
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
