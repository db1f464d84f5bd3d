#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/base/Exceptions.h"
#include "ui/Dialogs.FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Answers the dialog once it runs: act gets the shown dialog and accepts or rejects it.
void WhenShown(TCustomFileDialog &dialog, std::function<void(TCustomFileDialog &)> act)
{
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
}

void Choose(TCustomFileDialog &dialog, const QString &path)
{
    WhenShown(dialog, [path](TCustomFileDialog &shown) {
        shown.selectFile(path);
        shown.accept();
    });
}
} // namespace

class FileDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        FileDialogRecordHook = [this](TCustomFileDialog &, TFileFormat format) { recorded.push_back(format); };
    }
    void TearDown() override { FileDialogRecordHook = nullptr; }

    QTemporaryDir dir;
    std::vector<TFileFormat> recorded;
};

TEST_F(FileDialogs, RemoteAnswerIsTakenWithoutShowingTheDialog)
{
    TFileOpenDialog dialog;
    auto *answer = new TTextComponent(&dialog);
    answer->SetText("a.qzdx");
    QString fileName = "alt";
    EXPECT_EQ(ExecFileDialog(dialog, {ftQzdx, ftQzd}, ftQzdx, fileName, {}, {}), ftQzdx);
    EXPECT_EQ(fileName, "a.qzdx");
    EXPECT_TRUE(answer->Text().isEmpty());
    EXPECT_TRUE(recorded.empty());
}

TEST_F(FileDialogs, RemoteAnswerFillsTheFileListOfAMultipleChoice)
{
    TFileOpenDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    (new TTextComponent(&dialog))->SetText("/a/x.qzd|/a/y.qzd");
    QStringList files;
    EXPECT_TRUE(ExecOpenDialogFiles(dialog, ftQzd, {}, files));
    EXPECT_EQ(files, (QStringList{"/a/x.qzd", "/a/y.qzd"}));
}

TEST_F(FileDialogs, OffersTheFormatsInOrderWithoutPreselecting)
{
    TFileOpenDialog dialog;
    QStringList offered;
    WhenShown(dialog, [&](TCustomFileDialog &shown) {
        offered = shown.nameFilters();
        shown.reject();
    });
    QString fileName = "x";
    EXPECT_EQ(ExecOpenDialogFormats(dialog, {ftJpg, ftPng}, fileName), ftNone);
    EXPECT_EQ(offered, (QStringList{"Ping Grafik (*.png)", "JPEG Grafik (*.jpg *.jpeg *.jpe)"}));
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(recorded, std::vector<TFileFormat>{ftNone});
}

TEST_F(FileDialogs, FormatSetWithNoneIsRefused)
{
    TFileSaveDialog dialog;
    QString fileName;
    EXPECT_THROW(ExecFileDialog(dialog, {ftNone, ftCsv}, ftCsv, fileName, {}, {}), ERangeError);
}

TEST_F(FileDialogs, SavingAddsTheDefaultExtension)
{
    for (const QString name : {"result", "result.csv"}) {
        TFileSaveDialog dialog;
        Choose(dialog, dir.filePath(name));
        QString fileName;
        ASSERT_TRUE(ExecSaveDialogIn(dialog, ftCsv, dir.path(), fileName, {}));
        EXPECT_EQ(fileName, dir.filePath("result.csv"));
        EXPECT_TRUE(dialog.DefaultFolder.isEmpty());
    }
    EXPECT_EQ(recorded, (std::vector<TFileFormat>{ftCsv, ftCsv}));
}

TEST_F(FileDialogs, OpeningReturnsTheChosenFile)
{
    QFile file(dir.filePath("m.qzdx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TFileOpenDialog dialog;
    Choose(dialog, file.fileName());
    QString fileName = dir.filePath("start.qzdx");
    EXPECT_TRUE(ExecOpenDialog(dialog, ftQzdx, fileName));
    EXPECT_EQ(fileName, file.fileName());
}

TEST_F(FileDialogs, SaveRememberKeepsOnlyAFolderOtherThanTheDefault)
{
    QDir(dir.path()).mkdir("other");
    struct Case
    {
        QString chosen;
        QString lastFolder;
    };
    const Case cases[] = {
        {dir.filePath("a.txt"), QString()},
        {dir.filePath("other/b.txt"), dir.filePath("other")},
    };
    for (const Case &c : cases) {
        TFileSaveDialog dialog;
        Choose(dialog, c.chosen);
        QString fileName;
        QString lastFolder;
        EXPECT_EQ(ExecSaveDialogRemember(dialog, {ftTxt}, dir.path(), fileName, lastFolder, {}), ftTxt);
        EXPECT_EQ(lastFolder, c.lastFolder);
    }
}

TEST_F(FileDialogs, NewFilePathRules)
{
    QFile existing(dir.filePath("da.qzdx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case
    {
        QString name;
        bool isNew;
        QString after;
    };
    const Case cases[] = {
        {dir.filePath("da"), false, dir.filePath("da.qzdx")},
        {dir.filePath("neu"), true, dir.filePath("neu.qzdx")},
        {dir.filePath("fehlt/neu.qzdx"), false, dir.filePath("fehlt/neu.qzdx")},
        {"relativ", false, "relativ"},
    };
    for (const Case &c : cases) {
        QString name = c.name;
        EXPECT_EQ(IsNewFilePath(name, ftQzdx), c.isNew) << c.name.toStdString();
        EXPECT_EQ(name, c.after);
    }
}

TEST_F(FileDialogs, RegisteredDialogsMustExist)
{
    QString fileName;
    try {
        ExecMessageOpenDialog("Öffnen", ftQzdx, fileName);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "MessageOpenDialog fehlt");
    }
    EXPECT_THROW(ExecMessageSaveDialog("Speichern", ftQzdx, fileName), Exception);
}
