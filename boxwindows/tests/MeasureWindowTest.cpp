// The measuring window against the simulated box: the operator's buttons, the live values, the result
// with its rating, the filing of each measurement, the DDE and plug-in commands and the travel offset.
#include "app/main/DDE.Form.h"
#include "app/main/Main.Dialogs.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "boxwindows/Form_Mess.h"
#include "boxwindows/Upload.Forms.h"
#include "boxwindows/tests/BoxRig.h"
#include "boxwindows/tests/RecordingPlugIns.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/dde/DDE.Client.h"
#include "foundation/dde/DDE.Manager.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "testsupport/FileSizeLimit.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using testing::Contains;
using testing::Key;
using testing::Not;
using testing::Pair;

namespace {
// Makes the window's next filing of a measurement meet a full disk: every file of the program stops
// growing from the moment the measurement takes the object name a client poked, the last step before
// its file is written, until the error message is shown, which is read and closed. A limit from the
// start of the filing would hit the user hive first, which the filing reads and which is a file too.
class FailNextFiling : public QObject
{
public:
    explicit FailNextFiling(TDdeServerItem &objectName) : m_objectName(objectName)
    {
        objectName.SetText(QStringLiteral("Tor 3"));
        objectName.OnChange = [this](TDdeServerItem &item) {
            if (item.Text().isEmpty() && !m_answer.isActive() && shown.isEmpty()) {
                m_full.emplace(512);
                m_answer.start();
            }
        };
        m_answer.setInterval(20);
        connect(&m_answer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_full.reset();
            shown = box->informativeText();
            box->accept();
            m_answer.stop();
        });
    }
    ~FailNextFiling() override { m_objectName.OnChange = nullptr; }

    QString shown;

private:
    TDdeServerItem &m_objectName;
    std::optional<TFileSizeLimit> m_full;
    QTimer m_answer;
};

// The window in the program around it: the rig, and the program's DDE form on a service of this test
// program's own that a client watches.
class MeasureWindowTest : public testing::Test
{
protected:
    BoxRig rig;
    const QString service = QStringLiteral("MeasureWindow-%1").arg(QCoreApplication::applicationPid());
    TDdeMgr server{service};
    TFormDDE dde{server};
    // Its last change tells that every change before it reached the client.
    TDdeServerItem marker{dde.System(), QStringLiteral("Marker")};
    int markers = 0;
    TDdeClientConv client{service, QStringLiteral("System")};
    QList<std::pair<QString, QString>> advised;
    QPointer<TFormMess> form;

    void SetUp() override
    {
        ASSERT_TRUE(server.Registered());
        for (const char *name : {"Version", "Measuring", "MeasState", "ObjectName", "SerialNumber", "Force",
                                 "Saved", "Error", "Marker"}) {
            const TDdeClientItem &item = client.Item(QLatin1String(name));
            client.Item(QLatin1String(name)).OnChange = [this, &item] {
                advised.append({item.Name(), item.Lines().join(u'\n')});
            };
        }
        ASSERT_TRUE(client.OpenLink());
        advised.clear();
        // The program hands its DDE form to the box windows and its naming of uploads.
        rig.windows = std::make_unique<TBoxWindows>(rig.options, *rig.meas, nullptr, [this] { return &dde; });
        rig.naming.SetFormDDE(&dde);
        form = TFormSensor::New<TFormMess>(nullptr, *rig.windows);
        QCoreApplication::postEvent(form, new TStartNotice(QString()));
        form->show();
        ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "the box is ready";
    }

    // The window goes before the DDE form it was handed.
    void TearDown() override { delete form; }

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
        const std::pair last(marker.Name(), QString::number(++markers));
        marker.SetText(last.second);
        ASSERT_TRUE(WaitFor([&] { return !advised.isEmpty() && advised.back() == last; }));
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

// While the box measures, the window shows the run's time growing; the result then shows the pulse's.
TEST_F(MeasureWindowTest, TheRunningTimeGrowsWhileTheBoxMeasures)
{
    QStringList shown;
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor(
        [&] {
            // "Stopp" is allowed while the box measures, and only then.
            const bool measuring = form->Enabled().contains(cbStopp);
            if (measuring && (shown.isEmpty() || shown.back() != form->DisplayDauer()))
                shown.append(form->DisplayDauer());
            return form->Enabled().contains(cbSpeich);
        },
        20000));
    ASSERT_FALSE(shown.isEmpty()) << "the box never measured";
    const auto seconds = [](const QString &text) { return QString(text).replace(u',', u'.').toDouble(); };
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString &text) {
        return seconds(text) > 0;
    })) << shown.join(u' ').toStdString();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [&](const QString &a, const QString &b) {
        return seconds(a) < seconds(b);
    })) << shown.join(u' ').toStdString();
}

// The disk is full while the window files a finished measurement: the error is shown, the window
// leaves the filing with the box's result mode, and the measurement stays in the program's hands.
TEST_F(MeasureWindowTest, ASaveOntoAFullDiskIsShownAndTheWindowGoesOn)
{
    FailNextFiling filing(dde.ObjectName);
    const QString before = rig.meas->UploadFileName();
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !filing.shown.isEmpty(); }, 20000)) << "the failure is shown";
    EXPECT_TRUE(filing.shown.contains(QStringLiteral(".qzdx"))) << filing.shown.toStdString();
    EXPECT_TRUE(filing.shown.endsWith(TFileSizeLimit::Reason())) << filing.shown.toStdString();
    const QString file = rig.meas->UploadFileName();
    EXPECT_NE(file, before);
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing half written";

    ASSERT_TRUE(WaitFor([&] { return form->MeasModel().UpldMode() == smOff; }));
    EXPECT_TRUE(Button("BitBtnSpeichern")->isEnabled());
    EXPECT_TRUE(Button("BitBtnAbbruch")->isEnabled());
    EXPECT_EQ(form->DisplayKraft(), FloatToStrPrec(4, 1, form->MeasModel().Measures().Spitzenkraft));
    const TValid valid = rig.meas->Rule().Valid;
    ASSERT_NE(valid, fUndef) << "the measurement was read and rated";
    EXPECT_EQ(form->MeasModel().Measures().Bewertung, valid);
    Keep(*form, "MeasureFullDisk");

    // With room again it is saved as it was measured.
    rig.meas->SaveFile(file);
    TMeasFile back(file);
    ASSERT_EQ(back.MeasFile().LoadError(), leOk);
    EXPECT_EQ(back.Rule().Valid, valid);
    EXPECT_TRUE(back.Rule().Sen[0].Info.Present);
    ASSERT_GT(back.Rows().Count(), 0);
    EXPECT_EQ(back.Rows().Count(), rig.meas->Rows().Count());

    EXPECT_EQ(Command(QStringLiteral("Save")), QString()) << "the DDE commands work again";
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "ready again";
    EXPECT_EQ(Request("Saved"), QStringLiteral("T"));
}

// The buttons that end or discard a run, clicked: "Dauer" starts a continuous measurement that
// "Abbruch" ends; "Stopp" ends a running measurement at once with its result, which "Abbruch" discards.
TEST_F(MeasureWindowTest, DauerStoppAndAbbruchGoToTheBox)
{
    // Waits until one more of the command has reached the box's driver, which logs each command as
    // "Command" and its name (the simulated box has no frames to log).
    const auto sends = [&](const char *command, const std::function<void()> &click) {
        const QRegularExpression line(QStringLiteral("^Command %1$").arg(QLatin1String(command)));
        const auto count = [&] { return rig.log.Lines().filter(line).size(); };
        const qsizetype before = count();
        click();
        if (WaitFor([&] { return count() > before; }, 20000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << command << " not in the box's log:\n"
                                           << rig.log.Lines().join(u'\n').toStdString();
    };
    const auto click = [&](const char *name) {
        return [this, name] { QTest::mouseClick(Button(name), Qt::LeftButton); };
    };

    ASSERT_TRUE(sends("Long", click("BitBtnDauer")));
    ASSERT_TRUE(WaitFor([&] { return Request("MeasState") == QStringLiteral("Long"); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return !form->DisplayKraft().isEmpty(); })) << "live values";
    EXPECT_TRUE(Button("BitBtnAbbruch")->isEnabled());
    for (const char *name : {"BitBtnStart", "BitBtnStopp", "BitBtnDauer", "BitBtnSpeichern"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name << ": a continuous measurement has no result";
    ASSERT_TRUE(sends("Ready", click("BitBtnAbbruch")));
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "ready again";
    EXPECT_EQ(Request("MeasState"), QStringLiteral("Ready"));
    EXPECT_TRUE(form->DisplayKraft().isEmpty());

    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStopp")->isEnabled(); }, 20000)) << "the box measures";
    ASSERT_TRUE(sends("EndMeas", click("BitBtnStopp")));
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnSpeichern")->isEnabled(); }, 20000)) << "the result";
    ASSERT_TRUE(WaitFor([&] { return form->MeasModel().UpldMode() == smOff; }));
    const QString filed = rig.meas->UploadFileName();
    ASSERT_TRUE(QFileInfo::exists(filed)) << filed.toStdString();
    ASSERT_TRUE(sends("Ready", click("BitBtnAbbruch")));
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "discarded";
    EXPECT_FALSE(Button("BitBtnSpeichern")->isEnabled());
    // The box no longer holds the run: its file goes too.
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(filed); })) << filed.toStdString();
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
    EXPECT_EQ(Request("Measuring"), QStringLiteral("  start \r\nSave"));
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

// "Neuer Block" and then "Start" before the box's next tick has shown its cleared memory: the run goes
// into a new block and stays filed once it is saved.
TEST_F(MeasureWindowTest, ARunStartedRightAfterANewBlockStaysFiledOnceSaved)
{
    const QString first = MeasureOnce();
    QTest::mouseClick(Button("BitBtnSpeichern"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000));
    {
        // While the test holds the box its ticks wait: both commands reach it before the next one.
        const TSensorLogin hold = TSensorServer::Current().Login(form->MeasModel(), snMain, ltNormal);
        QTest::mouseClick(Button("ButtonReset"), Qt::LeftButton);
        QTest::qWait(50);
        QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
        QTest::qWait(50);
    }
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbSpeich); }, 20000)) << "a result";
    ASSERT_TRUE(WaitFor([&] { return rig.meas->UploadFileName() != first; })) << "filed";
    const QString second = rig.meas->UploadFileName();
    EXPECT_EQ(QFileInfo(second).completeBaseName(), QStringLiteral("001 01")) << "a new block";
    QTest::mouseClick(Button("BitBtnSpeichern"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(first));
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

namespace {
// An older box keeps every measurement in its memory; the window reads each finished one out of it at
// once with "Upload.One", which the form manager shows over the window.
class MeasureWindowOlder : public testing::Test
{
protected:
    MeasureWindowOlder()
    {
        main.setObjectName(QStringLiteral("MainForm"));
        // The names as the main window registers them, then the box windows bound to them.
        TFormManager &manager = *TFormManager::Create(
            QStringLiteral("Main"), &main, QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TDialogs::RegisterDialogs(manager);
        RegisterBoxForms(manager, *rig.windows);
        rig.options.AutoUpload = true;
        rig.OlderMeasurement();
        form = TFormSensor::New<TFormMess>(nullptr, *rig.windows);
        QCoreApplication::postEvent(form, new TStartNotice(QString()));
        form->show();
    }
    ~MeasureWindowOlder() override
    {
        CloseBoxWindows();
        TFormManager::Free();
    }

    QPushButton *Button(const char *name) const
    {
        return form->findChild<QPushButton *>(QLatin1String(name));
    }

    BoxRig rig{BoxRig::bkOlder};
    QMainWindow main;
    QPointer<TFormMess> form;
};

// The box breaks off the transfer of the curve: the reading window shows why and is closed; the
// measuring window leaves the filing with nothing rated, and the measurement, still in the box, is
// read later with "Upload".
TEST_F(MeasureWindowOlder, AReadTheBoxBreaksOffIsShownAndTheWindowGoesOn)
{
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "the box is ready";
    // Every transfer of the curve stops halfway.
    rig.box.StandingWith(jobKomprim, [](TFakeBox &peer, const TSegment &) {
        const QByteArray frame = peer.Frame(jobKomprim, QByteArray(40, '\x11'));
        return frame.left(frame.size() / 2);
    });
    QString shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shown = box->informativeText();
            box->accept();
        } else if (modal && modal->objectName() == QLatin1String("FormUploadOne") && !shown.isEmpty()) {
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("ButtonCancel")),
                              Qt::LeftButton);
        }
    });
    answer.start();
    rig.NextSingle();
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 60000)) << "the failure is shown";
    ASSERT_TRUE(WaitFor([&] { return form->MeasModel().UpldMode() == smOff; }, 20000)) << "out of the filing";
    EXPECT_TRUE(Button("BitBtnSpeichern")->isEnabled());
    EXPECT_TRUE(Button("BitBtnAbbruch")->isEnabled());
    EXPECT_EQ(form->MeasModel().Measures().Bewertung, fUndef) << "nothing read, nothing rated";
    EXPECT_TRUE(rig.Files().isEmpty());
    answer.stop();

    QTest::mouseClick(Button("BitBtnSpeichern"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "ready again";
    delete form.data();
    rig.OlderMeasurement();
    QPointer<TFormUploadAll> upload = TFormSensor::New<TFormUploadAll>(nullptr, *rig.windows);
    upload->show();
    ASSERT_TRUE(WaitFor([&] { return upload->ButtonStartStop()->isEnabled(); }, 20000));
    QTest::mouseClick(upload->ButtonStartStop(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !upload; }, 30000));
    ASSERT_EQ(rig.Files().size(), 1) << "the measurement was kept in the box";
    TMeasFile back(rig.folder.filePath(rig.Files().front()));
    EXPECT_EQ(back.MeasFile().LoadError(), leOk);
}
} // namespace

// While the window is open, plug-ins 1 and 2 are connected (after its first show), hear each mode of the
// box with its rating and may start and save measurements through the host; when it goes they are
// disconnected and their commands reach no window.
TEST(MeasureWindowPlugIns, ConnectedWhileOpenToldTheBoxesModesAndObeyed)
{
    BoxRig rig;
    RecordingPlugIns plugIns;
    rig.windows = std::make_unique<TBoxWindows>(rig.options, *rig.meas, &plugIns);
    QPointer<TFormMess> form = TFormSensor::New<TFormMess>(nullptr, *rig.windows);
    QCoreApplication::postEvent(form, new TStartNotice(QString()));
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbStart); }, 20000)) << "the box is ready";
    ASSERT_TRUE(WaitFor([&] { return plugIns.Calls.size() >= 3; }));
    EXPECT_EQ(plugIns.Calls, QStringList({"target", "connect 1 0", "connect 2 0"}));

    ASSERT_TRUE(plugIns.Target);
    EXPECT_EQ(plugIns.Target(1, 0), 1) << "a plug-in starts a measurement";
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbSpeich); }, 20000)) << "a result";
    EXPECT_EQ(plugIns.Target(2, 0), 1) << "and saves it";
    ASSERT_TRUE(WaitFor([&] { return form->Enabled().contains(cbStart); }, 20000));
    const auto heard = [&](TModus mode) {
        return std::any_of(plugIns.States.begin(), plugIns.States.end(),
                           [mode](int info) { return (info & 0xFF) == mode; });
    };
    EXPECT_TRUE(heard(smReady));
    EXPECT_TRUE(heard(smResult));
    const auto result = std::find_if(plugIns.States.begin(), plugIns.States.end(),
                                     [](int info) { return (info & 0xFF) == smResult; });
    ASSERT_NE(result, plugIns.States.end());
    EXPECT_EQ(*result >> 8, int(form->MeasModel().Measures().Bewertung)) << "the rating in the next byte";

    delete form.data();
    EXPECT_EQ(plugIns.Calls.mid(3), QStringList({"no target", "disconnect 1 0", "disconnect 2 0"}));
}
