// The operator's road through the program: the main window opens "Measure", three measurements are
// taken with the window's buttons, the box's memory is read with "Upload", and the files are found
// with their ratings; for the simulated box and for an older and a newer box over a pseudo-terminal.
#include "app/main/Main.Form.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "boxwindows/Form_MessDiag.h"
#include "boxwindows/Upload.Forms.h"
#include "boxwindows/tests/BoxRig.h"
#include "measurement/Files.Meas.h"
#include "ui/controls/FormManager.h"

#include <QPushButton>
#include <QTest>

#include <QTimer>
#include <cmath>

#include <gtest/gtest.h>

namespace {
class EndToEndTest : public testing::TestWithParam<BoxRig::TKind>
{
protected:
    EndToEndTest() : rig(GetParam())
    {
        main = std::make_unique<TFormMain>(rig.options, QStringList{QStringLiteral("Morvellant")});
        EXPECT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0; }));
        rig.windows = std::make_unique<TBoxWindows>(rig.options, main->Meas());
        RegisterBoxForms(*TFormManager::Instance(), *rig.windows);
    }
    ~EndToEndTest() override
    {
        CloseBoxWindows();
        main.reset();
    }

    // Runs work on the modal window name once it is shown, then opens it; returns when it closed.
    template <class F>
    void InModal(const QString &name, const std::function<void(F &form)> &work)
    {
        QTimer::singleShot(0, [this, name, work] {
            F *form = nullptr;
            if (!WaitFor([&] {
                    return (form = qobject_cast<F *>(TFormManager::Instance()->FormLook(name).Form())) !=
                           nullptr;
                })) {
                ADD_FAILURE() << "no window " << name.toStdString();
                return;
            }
            work(*form);
        });
        TFormManager::Instance()->ShowForm(name, QString());
    }

    BoxRig rig;
    std::unique_ptr<TFormMain> main;
};

QPushButton *Button(QWidget &form, const char *name)
{
    return form.findChild<QPushButton *>(QLatin1String(name));
}

TEST_P(EndToEndTest, MeasureThreeTimesUploadAndFindTheRatedFiles)
{
    if (GetParam() == BoxRig::bkOlder)
        rig.OlderMeasurement();
    if (GetParam() == BoxRig::bkNewer) {
        // Rate code 7, and a pulse streamed at every start.
        rig.newer->SetParam(17, QByteArray(1, 7));
        TFakeOt3::TStreamScript script;
        for (int i = 0; i < 300; ++i)
            script.Samples.push_back(int16_t(1600 * std::sin(M_PI * i / 300)));
        rig.newer->SetStream(script);
    }
    // Each finished measurement is read and filed at once ("Upload.One" for a box that stores it).
    rig.options.AutoUpload = true;
    QStringList filed;
    InModal<TFormMess>(QStringLiteral("Measure"), [&](TFormMess &form) {
        EXPECT_NE(qobject_cast<TFormMessDiag *>(&form), nullptr) << "\"Measure\" is the diagnosis window";
        QPushButton *start = Button(form, "BitBtnStart");
        QPushButton *save = Button(form, "BitBtnSpeichern");
        for (int i = 0; i < 3; ++i) {
            if (!WaitFor([&] { return start->isEnabled(); }, 20000))
                break;
            if (rig.older)
                rig.NextSingle();
            QTest::mouseClick(start, Qt::LeftButton);
            EXPECT_TRUE(WaitFor([&] { return save->isEnabled(); }, 20000)) << "result " << i;
            if (form.MeasModel().Capabilities().Has(featureStraight)) {
                EXPECT_TRUE(WaitFor([&] { return form.MeasModel().UpldMode() == smOff; }));
            }
            filed.append(main->Meas().UploadFileName());
            QTest::mouseClick(save, Qt::LeftButton);
        }
        EXPECT_TRUE(WaitFor([&] { return start->isEnabled(); }, 20000));
        QTest::mouseClick(Button(form, "ButtonClose"), Qt::LeftButton);
    });
    if (GetParam() == BoxRig::bkOlder) {
        EXPECT_EQ(rig.Files().size(), 3) << "each measurement filed as the window's upload";
        InModal<TFormUploadAll>(QStringLiteral("Upload"), [&](TFormUploadAll &form) {
            EXPECT_TRUE(WaitFor([&] { return form.ButtonStartStop()->isEnabled(); }, 20000));
            EXPECT_EQ(form.Umfang(), QStringLiteral("3 Messungen"));
            QTest::mouseClick(form.ButtonStartStop(), Qt::LeftButton);
        });
    } else {
        filed.removeDuplicates();
        EXPECT_EQ(filed.size(), 3) << "each measurement in a file of its own";
    }
    const QStringList files = rig.Files();
    // The older box's memory read again files the three into a new block.
    ASSERT_EQ(files.size(), GetParam() == BoxRig::bkOlder ? 6 : 3) << files.join(u' ').toStdString();
    for (const QString &file : files) {
        EXPECT_TRUE(file.endsWith(QStringLiteral(".qzdx"))) << file.toStdString();
        TMeasFile back(rig.folder.filePath(file));
        ASSERT_EQ(back.MeasFile().LoadError(), leOk) << file.toStdString();
        const TValid filedValid = back.Rule().Valid;
        EXPECT_NE(filedValid, fUndef) << "rated: " << file.toStdString();
        back.Calc();
        EXPECT_EQ(back.Rule().Valid, filedValid) << "the rating holds when evaluated again";
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, EndToEndTest,
                         testing::Values(BoxRig::bkSim, BoxRig::bkOlder, BoxRig::bkNewer),
                         [](const testing::TestParamInfo<BoxRig::TKind> &info) {
                             return info.param == BoxRig::bkSim     ? std::string("Simulated")
                                    : info.param == BoxRig::bkOlder ? std::string("Older")
                                                                    : std::string("Newer");
                         });
} // namespace
