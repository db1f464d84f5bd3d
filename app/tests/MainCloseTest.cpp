// Closing the main window asks every other open window first: one with unsaved work keeps the program
// running, and only when all agreed is the measurement's save question asked. No window goes before the
// last question is answered.
#include "app/main/Main.Form.h"
#include "app/options/Unit_Options.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Main.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/controls/FormUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// A window with unsaved work: while Unsaved is set it refuses to close, as a window does whose user
// answered its question about the changes with "no". Asked counts its questions; a close it already
// agreed to does not ask again.
class TUnsavedForm : public QWidget, public ICloseQuery
{
public:
    explicit TUnsavedForm(QWidget *owner = nullptr) : QWidget(owner, Qt::Window) {}
    bool Unsaved = true;
    int Asked = 0;

    bool CloseQuery() override
    {
        ++Asked;
        return !Unsaved;
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->setAccepted(TakeCloseAgreed(this) || CloseQuery());
    }
};

enum TOpenedBy
{
    obFormManager, // a named window, opened through the form manager
    obItself       // a window that shows itself
};

class MainCloseTest : public testing::TestWithParam<TOpenedBy>
{
protected:
    void SetUp() override
    {
        options.Load({QStringLiteral("Morvellant")});
        options.DisplFlags.exclude(dfShowLogo);
        main = std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")});
        ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0 && main->FileHistory(); }));
        ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0; }));
        main->show();
        if (GetParam() == obFormManager) {
            TFormManager &manager = *TFormManager::Instance();
            manager.AddForm(QStringLiteral("Unsaved"), TFormManager::FormClassOf<TUnsavedForm>(), false);
            manager.ShowForm(QStringLiteral("Unsaved"), QString());
            other = static_cast<TUnsavedForm *>(manager.FormLook(QStringLiteral("Unsaved")).Form());
        } else {
            own = std::make_unique<TUnsavedForm>();
            own->show();
            other = own.get();
        }
        ASSERT_TRUE(other && other->isVisible());
    }
    void TearDown() override
    {
        if (other)
            other->Unsaved = false;
        main.reset();
        own.reset();
    }
    // The window has gone: hidden, or freed by the form manager.
    bool OtherClosed() const { return !other || !other->isVisible(); }

    // Answers a save question that comes up within the next close with the button caption; reports
    // whether one came.
    void AnswerSaveQuestion(const QString &caption, bool &asked)
    {
        QTimer::singleShot(0, [caption, &asked] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked = true;
            for (QAbstractButton *button : box->buttons())
                if (button->text() == caption)
                    button->click();
        });
    }

    TempHives hives;
    QTemporaryDir dir;
    TOptions options;
    std::unique_ptr<TFormMain> main;
    std::unique_ptr<TUnsavedForm> own;
    QPointer<TUnsavedForm> other;
};

TEST_P(MainCloseTest, AWindowWithUnsavedWorkKeepsTheProgramRunningUntilItAgrees)
{
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(other->Asked, 1);
    EXPECT_TRUE(other->isVisible());

    other->Unsaved = false;
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(OtherClosed());
    if (other) {
        EXPECT_EQ(other->Asked, 2) << "asked once at each close, not again as it went";
    }
    if (GetParam() == obFormManager) {
        EXPECT_TRUE(WaitFor([] {
            return !TFormManager::Instance()->FormLook(QStringLiteral("Unsaved")).Form();
        })) << "closed through its look, which frees it";
    }
}

TEST_P(MainCloseTest, TheSaveQuestionComesOnlyAfterEveryWindowAgreed)
{
    const QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(main->LoadMeasFile(file));
    main->UpdateView(uvsRecalc);
    ASSERT_EQ(main->StatusText(2), QStringLiteral("Geändert"));

    bool asked = false;
    AnswerSaveQuestion(QStringLiteral("Abbrechen"), asked);
    EXPECT_FALSE(main->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked) << "the refusing window ends the close before the measurement is asked about";

    other->Unsaved = false;
    AnswerSaveQuestion(QStringLiteral("Abbrechen"), asked);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(OtherClosed()) << "a window went before the save question was answered";

    asked = false;
    AnswerSaveQuestion(QStringLiteral("&Nein"), asked);
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(OtherClosed());
}

INSTANTIATE_TEST_SUITE_P(OpenedBy, MainCloseTest, testing::Values(obFormManager, obItself),
                         [](const testing::TestParamInfo<TOpenedBy> &info) {
                             return info.param == obFormManager ? std::string("FormManager")
                                                                : std::string("Itself");
                         });
} // namespace
