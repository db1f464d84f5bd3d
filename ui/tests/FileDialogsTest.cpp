/*
 * Drives the open and save helpers through real QFileDialog objects and through the message bus,
 * and checks the returned format, the file name and the remembered folder. A helper blocks while
 * its dialog runs, so a test first queues the reply with answer or choose and only then calls the
 * helper. Each queued reply counts in shown, and the record hook collects the reported formats in
 * hooked. Files are written only below a temporary folder.
 */
#include "DialogBusFixture.h"

#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/base/Exceptions.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Messaging.Dialogs.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The user's OK: QFileDialog hides accept(), QDialog offers it, and it checks the choice as a click would.
void Accept(QFileDialog &dialog)
{
    // The call is virtual, so the override in QFileDialog still does the checking.
    static_cast<QDialog &>(dialog).accept();
}

// Real file dialogs on the offscreen platform; a dialog that runs is answered from the event loop it
// starts, so no test waits for a user.
class FileDialogs : public DialogBusFixture
{
protected:
    void SetUp() override
    {
        DialogBusFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        other = path("other");
        ASSERT_TRUE(QDir().mkpath(other));
        // The hook is global and captures this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        FileDialogRecordHook = [this](QFileDialog &, TFileFormat format) { hooked.push_back(format); };
    }
    void TearDown() override
    {
        FileDialogRecordHook = nullptr;
        DialogBusFixture::TearDown();
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Leaves an empty file behind; QFile closes it when f goes out of scope.
    void touch(const QString &file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // A dialog that the tests answer themselves instead of the platform.
    std::unique_ptr<QFileDialog> makeDialog()
    {
        auto dialog = std::make_unique<QFileDialog>();
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        return dialog;
    }

    // The next run of the dialog: the answer runs once the dialog's event loop is up and counts as
    // the dialog having been shown.
    void answer(QFileDialog &dialog, std::function<void(QFileDialog &)> reply)
    {
        // The timer fires only when an event loop runs, which is the dialog's own once the helper
        // has started it. With the dialog as context, a reply still waiting is dropped if the
        // dialog is destroyed first. The reply is moved into the lambda because it has to outlive
        // this call.
        QTimer::singleShot(0, &dialog, [this, &dialog, reply = std::move(reply)] {
            ++shown;
            reply(dialog);
        });
    }
    // Types the name, picks the type (none: as preselected) and confirms.
    void choose(QFileDialog &dialog, const QString &name, const QString &filter = QString())
    {
        // Name and filter are captured by value, as the caller's temporaries are gone when the
        // reply runs.
        answer(dialog, [name, filter](QFileDialog &d) {
            if (!filter.isEmpty())
                d.selectNameFilter(filter);
            // A shown dialog leaves the name field alone while it has the focus.
            if (QWidget *focus = d.focusWidget())
                focus->clearFocus();
            d.selectFile(name);
            Accept(d);
        });
    }

    QTemporaryDir dir;
    QString other;
    int shown = 0;
    // One entry per report of the hook, with ftNone standing for a cancelled dialog.
    std::vector<TFileFormat> hooked;
};

} // namespace

TEST_F(FileDialogs, FileRequestsReachOnlyTheirOwnClass)
{
    QString fileName = QStringLiteral("alt.qzdx");
    // Nobody listens yet, so the request counts as refused with mrNo, and the old name is cleared
    // rather than handed back.
    EXPECT_FALSE(TMessageDlg::SaveAs(QStringLiteral("Speichern unter"), fileName, ftQzdx));
    EXPECT_TRUE(fileName.isEmpty()) << "an unanswered request leaves no name";
    EXPECT_EQ(recorded.at(0), (Recorded{mrNo, "TDlgMessageSaveAs", "TFileDialog"}));

    int targets = 0;
    // Listens for another message class to show that a file request does not reach it.
    listen<TDlgMessageTarget>([&](QObject *, TDlgMessageTarget &) { ++targets; });
    listen<TDlgMessageOpenFile>([](QObject *, TDlgMessageOpenFile &message) {
        EXPECT_EQ(message.Value.Title, QStringLiteral("Öffnen"));
        EXPECT_EQ(message.Value.FileName, QStringLiteral("/daten/m1.qzd"));
        EXPECT_EQ(message.Value.Format, ftQzd);
        // The answer goes into the message's own FileName, apart from the question in Value;
        // SendMessage brings it back into request.
        message.FileName = QStringLiteral("/daten/m2.qzd");
        message.Confirmed = true;
    });
    TFileDialog request{QStringLiteral("Öffnen"), QStringLiteral("/daten/m1.qzd"), ftQzd};
    EXPECT_TRUE(TDlgMessageOpenFile::SendMessage(nullptr, request));
    EXPECT_EQ(request.FileName, QStringLiteral("/daten/m2.qzd"));
    EXPECT_EQ(targets, 0);
    EXPECT_EQ(recorded.at(1), (Recorded{mrOk, "TDlgMessageOpenFile", "TFileDialog"}));
}

TEST_F(FileDialogs, RemoteAnswerIsTakenWithoutShowing)
{
    auto dialog = makeDialog();
    // As a child of the dialog, this component holds the remote answer. Taking the answer empties
    // it, so the second call below needs a new text, in which "|" separates the files.
    auto *text = new TTextComponent(dialog.get());
    text->SetText(QStringLiteral("a.qzdx"));
    // Should the dialog show after all, it is closed again and counted.
    QTimer::singleShot(0, dialog.get(), [&] {
        if (dialog->isVisible()) {
            ++shown;
            dialog->reject();
        }
    });
    QString fileName = QStringLiteral("vorher");
    EXPECT_EQ(ExecOpenDialogFormats(*dialog, {ftQzdx, ftQzd}, fileName), ftQzdx);
    EXPECT_EQ(fileName, QStringLiteral("a.qzdx"));
    EXPECT_TRUE(text->Text().isEmpty());
    EXPECT_TRUE(hooked.empty()) << "the recorder hears only of dialogs that were shown";

    text->SetText(QStringLiteral("a.qzd|b.qzd"));
    QStringList files;
    EXPECT_TRUE(ExecOpenDialogFiles(*dialog, ftQzd, QString(), files));
    EXPECT_EQ(files, (QStringList{"a.qzd", "b.qzd"}));
    // Gives the timer queued above its turn; without it, a count of zero would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
}

// A foreign extension is kept and the right one added, so "result.txt" becomes "result.txt.csv",
// while "result.csv" stays as it is. The same dialog serves all three runs, which also shows that
// no folder is carried over between them.
TEST_F(FileDialogs, SavingEnsuresTheExtensionOfTheChosenType)
{
    auto dialog = makeDialog();
    const struct
    {
        const char *typed;
        const char *saved;
    } cases[] = {{"result.txt", "result.txt.csv"}, {"result", "result.csv"}, {"result.csv", "result.csv"}};
    for (const auto &c : cases) {
        choose(*dialog, QString::fromLatin1(c.typed));
        QString fileName;
        ASSERT_TRUE(ExecSaveDialogIn(*dialog, ftCsv, dir.path(), fileName, QString())) << c.typed;
        EXPECT_EQ(fileName, path(QString::fromLatin1(c.saved)));
        // Chosen in the caller's default folder: the next run starts there again.
        EXPECT_TRUE(DialogDefaultFolder(*dialog).isEmpty());
    }
    // One report for each of the three runs.
    EXPECT_EQ(hooked, (std::vector<TFileFormat>(3, ftCsv)));
}

TEST_F(FileDialogs, TypesAreOfferedInOrderAndTheChosenOneAnswers)
{
    touch(path("bild.jpg"));
    auto dialog = makeDialog();
    // The filter text must equal one of the offered entries for the choice to take effect, so it
    // comes from the same function.
    choose(*dialog, QStringLiteral("bild.jpg"), FileFormatFilter(ftJpg));
    QString fileName;
    EXPECT_EQ(ExecOpenDialogFormatsIn(*dialog, {ftJpg, ftPng}, dir.path(), fileName, QString()), ftJpg);
    // The call names ftJpg first, yet PNG is listed first: the order of the argument does not
    // decide the order of the offer.
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"Ping Grafik (*.png)", "JPEG Grafik (*.jpg *.jpeg *.jpe)"}));
    EXPECT_EQ(fileName, path("bild.jpg"));
    EXPECT_EQ(hooked, (std::vector<TFileFormat>{ftJpg}));
}

TEST_F(FileDialogs, CancelAnswersNoneAndIsRecorded)
{
    auto dialog = makeDialog();
    answer(*dialog, [](QFileDialog &d) { d.reject(); });
    // The name goes in as a proposal and must come back empty, so that a caller cannot mistake it
    // for a choice.
    QString fileName = path("m1.qzdx");
    EXPECT_FALSE(ExecSaveDialog(*dialog, ftQzdx, fileName));
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hooked, (std::vector<TFileFormat>{ftNone}));
}

TEST_F(FileDialogs, KindsOutsideTheTableAreRefusedBeforeShowing)
{
    auto dialog = makeDialog();
    QString fileName;
    // No reply is queued, so the refusal has to come before the dialog runs; otherwise the call
    // would wait for a user.
    EXPECT_THROW(ExecOpenDialogFormats(*dialog, {ftNone, ftPdf}, fileName), ERangeError);
    EXPECT_THROW(FileFormatFilter(static_cast<TFileFormat>(27)), ERangeError);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(hooked.empty());
}

// Three runs on one dialog: a choice in the default folder leaves lastFolder empty, one in the
// other folder stores that folder, and a cancelled run keeps it.
TEST_F(FileDialogs, RememberedFolderIsKeptOnlyAwayFromTheDefault)
{
    auto dialog = makeDialog();
    QString lastFolder;
    QString fileName;
    choose(*dialog, path("liste.csv"));
    EXPECT_EQ(ExecSaveDialogRemember(*dialog, {ftCsv}, dir.path(), fileName, lastFolder, QString()), ftCsv);
    EXPECT_TRUE(lastFolder.isEmpty());

    choose(*dialog, QDir(other).filePath("liste.csv"));
    EXPECT_EQ(ExecSaveDialogRemember(*dialog, {ftCsv}, dir.path(), fileName, lastFolder, QString()), ftCsv);
    EXPECT_EQ(lastFolder, other);
    // The dialog itself starts in the other folder next time, and the proposal is the remembered one.
    EXPECT_EQ(DialogDefaultFolder(*dialog), other);
    answer(*dialog, [&](QFileDialog &d) {
        // Both sides go through absolutePath, so a different spelling of the same folder does not
        // count as a difference.
        EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir(other).absolutePath());
        d.reject();
    });
    EXPECT_EQ(ExecSaveDialogRemember(*dialog, {ftCsv}, dir.path(), fileName, lastFolder, QString()), ftNone);
    EXPECT_EQ(lastFolder, other);
}

TEST_F(FileDialogs, BusDialogsMustExistAndTakeTheTitle)
{
    QString fileName;
    // Caught by hand rather than with EXPECT_THROW because the text of the error is checked too.
    try {
        ExecMessageOpenDialog(QStringLiteral("Öffnen"), ftQzdx, fileName);
        ADD_FAILURE() << "no error without the open dialog";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("MessageOpenDialog fehlt"));
    }
    EXPECT_THROW(ExecMessageSaveDialog(QStringLiteral("Speichern"), ftQzdx, fileName), Exception);

    touch(path("m1.qzdx"));
    auto dialog = makeDialog();
    // The helper finds its dialog through this global pointer, which does not own it; the test's
    // unique_ptr does.
    MessageOpenDialog = dialog.get();
    // The reply confirms without picking a file, so the result can only come from the proposed
    // name.
    answer(*dialog, [](QFileDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Öffnen"));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        Accept(d);
    });
    fileName = path("m1.qzdx");
    EXPECT_TRUE(ExecMessageOpenDialog(QStringLiteral("Öffnen"), ftQzdx, fileName));
    EXPECT_EQ(fileName, path("m1.qzdx")) << "the proposed file is the one chosen";
    dialog.reset();
    EXPECT_TRUE(MessageOpenDialog.isNull()) << "a destroyed dialog leaves no dangling reference";
}

// The extension is added before the check for an existing file: "alt" becomes "alt.csv", which
// exists, so the answer is false although the name has changed. A bare name without a folder and a
// path into a missing folder are refused and stay as given.
TEST_F(FileDialogs, NewTargetPaths)
{
    touch(path("alt.csv"));
    const struct
    {
        QString given;
        bool isNew;
        QString after;
    } cases[] = {
        {QStringLiteral("result"), false, QStringLiteral("result")},
        {path("result"), true, path("result.csv")},
        {path("alt"), false, path("alt.csv")},
        {path("fehlt/result.csv"), false, path("fehlt/result.csv")},
    };
    for (const auto &c : cases) {
        // A copy, because the function rewrites its argument and the given path is still needed
        // for the failure message.
        QString fileName = c.given;
        EXPECT_EQ(IsNewFilePath(fileName, ftCsv), c.isNew) << c.given.toStdString();
        EXPECT_EQ(fileName, c.after);
    }
}
