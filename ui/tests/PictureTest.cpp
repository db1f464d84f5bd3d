/*
 * Exercises the picture editor, its open and save dialogs and the TIFF sniffing with images
 * encoded in memory. Picture() makes the bytes and WriteFile() puts them on disk where a test
 * needs a path. The dialogs block in their own event loop, so AnswerDialog() has to queue its
 * reply before the call that opens one. The EditPicture fixture gives each test a fresh editor and
 * temporary folder and records the flags sent with EndDialog. The tests follow a picture through
 * loading, changing, saving and closing, and read the result back from the file name, the pixmap,
 * the changed mark and the window's geometry.
 */
#include "testsupport/FullDiskSave.h"
#include "ui/controls/Edit.Image.h"
#include "ui/controls/Imaging.Tiff.h"
#include "ui/tests/Screenshot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The image has a single colour, which the title bar test looks for again as a pixel. A format
// without a writer plug-in fails the calling test with the format's name, but the bytes are still
// returned.
QByteArray Picture(const char *format, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// The file is closed when the function returns, so its content is written out before the caller
// opens the path. Returning the path lets the call stand inside another expression.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Answers the next modal file dialog: selects name (empty: cancels).
void AnswerDialog(QFileDialog &dialog, const QString &name)
{
    // The zero timer fires once the dialog's event loop runs, so the answer has to be queued
    // before the blocking call. The dialog is held by reference and is also the timer's context,
    // so the answer is dropped if the dialog is destroyed first. The name is copied because the
    // caller's string may be a temporary.
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        if (name.isEmpty()) {
            dialog.reject();
            return;
        }
        // As a user types the name into the dialog's name field and confirms.
        dialog.setDirectory(QFileInfo(name).absolutePath());
        // The field is found by the object name it has in Qt's own dialog. A native dialog has no
        // such child, which is why the tests that create a dialog themselves set
        // DontUseNativeDialog.
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QFileInfo(name).fileName());
        // done() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so QFileDialog still handles the typed name.
        static_cast<QDialog &>(dialog).done(QDialog::Accepted);
    });
}

TEST(Tiff, StartsAreSniffedAndThePositionKept)
{
    struct TCase
    {
        QByteArray bytes;
        bool tiff;
    };
    // Two leading bytes stand before the signature, so a check that read from the start of the
    // buffer instead of its current position would fail. The lengths are given because the
    // literals contain a zero byte, at which QByteArray would otherwise stop. II needs the star
    // first and MM the zero first; the swapped orders, a signature cut to three bytes and no bytes
    // at all are refused.
    const TCase cases[] = {
        {QByteArray("xxII*\0rest", 10), true}, {QByteArray("xxMM\0*rest", 10), true},
        {QByteArray("xxII\0*", 6), false},     {QByteArray("xxMM*\0", 6), false},
        {QByteArray("xxII*", 5), false},       {QByteArray("xx", 2), false},
    };
    for (const TCase &c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(2);
        EXPECT_EQ(CanLoadTiff(buffer), c.tiff) << c.bytes.toHex().constData();
        EXPECT_EQ(buffer.pos(), 2);
    }
}

TEST(GraphicTypes, OpenTypesMergeAndSaveTypesDropTheCombinedEntry)
{
    const QList<TFileType> filter = GraphicFilter({"tif", "tiff", "png"});
    // Three extensions give four types: the combined entry first, then one for each extension.
    ASSERT_EQ(filter.size(), 4);
    EXPECT_EQ(filter[0], (TFileType{QStringLiteral("Alle Grafiken (*.tif;*.tiff;*.png)"),
                                    QStringLiteral("*.tif;*.tiff;*.png")}));
    // Types whose descriptions agree up to the "(" become one: tif and tiff merge into the first
    // one's description with both masks, while png stays alone.
    EXPECT_EQ(
        GraphicOpenTypes(filter),
        (QList<TFileType>{filter[0],
                          {QStringLiteral("TIFF-Grafiken (*.tif)"), QStringLiteral("*.tif;*.tiff")},
                          {QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("*.png")}}));
    // Descriptions without "(" share the empty prefix.
    EXPECT_EQ(GraphicOpenTypes({{QStringLiteral("A"), QStringLiteral("*.a")},
                                {QStringLiteral("B"), QStringLiteral("*.b")}}),
              (QList<TFileType>{{QStringLiteral("A"), QStringLiteral("*.a;*.b")}}));
    EXPECT_EQ(GraphicSaveTypes(filter), filter.mid(1));
    // A format of one extension has no combined entry, and keeps its only type.
    EXPECT_EQ(GraphicSaveTypes(GraphicFilter(ExtensionsOfFormat("png"))).size(), 1);
    // The order matters, as the first extension is the one a save appends: a JPEG saved as "kopie"
    // becomes "kopie.jpg".
    EXPECT_EQ(ExtensionsOfFormat("jpeg"), (QList<QByteArray>{"jpg", "jpeg"}));
    const TFileType png{QStringLiteral("PNG"), QStringLiteral("*.png")};
    // The extension is added only to a name without one. "bild.jpg" keeps its own although the
    // chosen type is PNG.
    EXPECT_EQ(CompleteExtension(QStringLiteral("/a/bild"), png), QStringLiteral("/a/bild.png"));
    EXPECT_EQ(CompleteExtension(QStringLiteral("/a/bild.jpg"), png), QStringLiteral("/a/bild.jpg"));
}

TEST(GraphicDialogs, ACancelledDialogKeepsTheFileName)
{
    QTemporaryDir folder;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QString fileName = folder.filePath(QStringLiteral("alt.png"));
    AnswerDialog(dialog, QString());
    EXPECT_FALSE(ExecOpenGraphic(dialog, fileName));
    EXPECT_EQ(fileName, folder.filePath(QStringLiteral("alt.png")));
    // The open types are built once: all formats the plug-ins read, TIFF among them.
    EXPECT_TRUE(dialog.nameFilters().join(u' ').contains(QStringLiteral("*.tiff")));
}

TEST(GraphicDialogs, SavingCompletesTheExtension)
{
    QTemporaryDir folder;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QString fileName;
    AnswerDialog(dialog, folder.filePath(QStringLiteral("bild")));
    ASSERT_TRUE(ExecSaveGraphic(dialog, "png", fileName));
    EXPECT_EQ(fileName, folder.filePath(QStringLiteral("bild.png")));
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Portable Network Graphics (*.png)")});
}

// The editor is declared after the folder and so is destroyed before it. The ended list gets one
// entry for each EndDialog, in the order of the signals.
class EditPicture : public testing::Test
{
protected:
    QTemporaryDir folder;
    TEditPicture editor;
    std::vector<bool> ended;

    void SetUp() override
    {
        QObject::connect(&editor, &TEditPicture::EndDialog,
                         [this](bool changed) { ended.push_back(changed); });
    }
};

TEST_F(EditPicture, ImageDataRoundTripsAndEmptyValuesClear)
{
    EXPECT_TRUE(editor.ImageData().isNull());
    const QByteArray png = Picture("png");
    editor.SetImageData(png);
    // The bytes come back as they were given, not encoded anew from the pixmap.
    EXPECT_EQ(editor.ImageData().toByteArray(), png);
    EXPECT_EQ(editor.Image()->pixmap().size(), QSize(40, 30));
    EXPECT_FALSE(editor.Changed());
    // A null variant, a value that is no byte array and an empty byte array all count as no
    // picture. The PNG is set again before each one, so there is something to clear.
    for (const QVariant &empty : {QVariant(), QVariant(42), QVariant(QByteArray())}) {
        editor.SetImageData(png);
        editor.SetImageData(empty);
        EXPECT_TRUE(editor.ImageData().isNull());
        EXPECT_FALSE(editor.Changed());
    }
}

TEST_F(EditPicture, BytesNoPlugInReadsRaiseAndKeepTheChangedMark)
{
    // Clearing sets the mark first, so finding it still set after the exception shows that the
    // failed load left it alone.
    editor.ActionClearExecute();
    ASSERT_TRUE(editor.Changed());
    EXPECT_THROW(editor.SetImageData(QByteArray("kein Bild")), EPictureError);
    EXPECT_TRUE(editor.Changed());
}

TEST_F(EditPicture, TiffFilesLoadThroughThePlugIn)
{
    const QString tiff =
        WriteFile(folder.filePath(QStringLiteral("bild.tif")), Picture("tiff", QSize(64, 48)));
    editor.SetFileName(tiff);
    EXPECT_TRUE(editor.HasPicture());
    EXPECT_EQ(editor.Image()->pixmap().size(), QSize(64, 48));
    EXPECT_EQ(editor.FileName(), tiff);
    // A file that cannot be read raises the error and leaves no picture, not an empty one that looks loaded.
    const QString broken =
        WriteFile(folder.filePath(QStringLiteral("kaputt.tif")), QByteArray("II*\0kaputt", 10));
    EXPECT_THROW(editor.SetFileName(broken), EPictureError);
    EXPECT_FALSE(editor.HasPicture());
    EXPECT_THROW(editor.SetFileName(folder.filePath(QStringLiteral("fehlt.png"))), EPictureError);
}

TEST_F(EditPicture, ACancelledLoadKeepsTheFileNameAndAConfirmedOneChanges)
{
    const QString first = WriteFile(folder.filePath(QStringLiteral("eins.png")), Picture("png"));
    const QString second =
        WriteFile(folder.filePath(QStringLiteral("zwei.png")), Picture("png", QSize(20, 10)));
    // Setting a file name from code leaves the changed mark unset, whereas a load confirmed in the
    // dialog sets it. The two files differ in size, so the pixmap tells which one is loaded.
    editor.SetFileName(first);
    AnswerDialog(*editor.OpenDialog(), QString());
    editor.ActionLoadExecute();
    EXPECT_EQ(editor.FileName(), first);
    EXPECT_FALSE(editor.Changed());
    AnswerDialog(*editor.OpenDialog(), second);
    editor.ActionLoadExecute();
    EXPECT_EQ(editor.FileName(), second);
    EXPECT_TRUE(editor.Changed());
    EXPECT_EQ(editor.Image()->pixmap().size(), QSize(20, 10));
}

TEST_F(EditPicture, SavingWritesThePictureInItsOwnFormat)
{
    const QByteArray jpeg = Picture("jpeg");
    editor.SetImageData(jpeg);
    AnswerDialog(*editor.SaveDialog(), folder.filePath(QStringLiteral("kopie")));
    editor.ActionSaveExecute();
    QFile saved(folder.filePath(QStringLiteral("kopie.jpg")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Equal bytes show that the JPEG is written as it was received; encoding it again could alter
    // them.
    EXPECT_EQ(saved.readAll(), jpeg);
    EXPECT_FALSE(editor.Changed());
}

TEST_F(EditPicture, SavingOnAFullDiskKeepsTheOldFile)
{
    editor.SetImageData(Picture("bmp"));
    ExpectFullDiskKeepsOldFile(folder.filePath(QStringLiteral("kopie.bmp")), [this](const QString &path) {
        // The answer is queued inside the callback, so each save the helper starts finds its own
        // reply waiting.
        AnswerDialog(*editor.SaveDialog(), path);
        editor.ActionSaveExecute();
    });
}

TEST_F(EditPicture, CaptionNamesTheActionsInItsGender)
{
    editor.SetCaption(QStringLiteral("Foto"), genNEU);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Foto"));
    EXPECT_EQ(editor.Image()->toolTip(), QStringLiteral("aktuelles Foto"));
    editor.SetCaption(QStringLiteral("Skizze"), genFEM);
    // The gender picks the ending of the adjective: "aktuelles" for the neuter Foto, "aktuelle"
    // for the feminine Skizze. The second SetCaption has to replace the texts of the first.
    EXPECT_EQ(editor.Image()->toolTip(), QStringLiteral("aktuelle Skizze"));
    EXPECT_EQ(editor.findChild<QAction *>(QStringLiteral("ActionLoad"))->text(),
              QStringLiteral("Skizze laden"));
    EXPECT_EQ(editor.findChild<QAction *>(QStringLiteral("ActionClear"))->toolTip(),
              QStringLiteral("Skizze in Datenbank löschen"));
    EXPECT_EQ(editor.minimumWidth(),
              QFontMetrics(editor.TitleBarPanel()->font()).horizontalAdvance(QStringLiteral("Skizze")) + 120);
}

// The window is 26 pixels higher than the picture, so 200 x 100 gives 200 x 126. It stays at the
// requested position while it fits, even 10 pixels from the top left corner. Otherwise it moves
// until 50 pixels remain at the right and bottom: on a monitor 1920 wide starting at 0, left is
// 1919 + 1 - 250 = 1670 and the window ends at 1870. A picture as wide as the monitor is limited
// to its width less 100, starting 50 from the left.
TEST_F(EditPicture, TheWindowStaysFiftyPixelsInsideTheMonitor)
{
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    editor.SetPosition(monitor.topLeft() + QPoint(10, 10));
    editor.SetImageData(Picture("png", QSize(200, 100)));
    EXPECT_EQ(editor.geometry(), QRect(monitor.topLeft() + QPoint(10, 10), QSize(200, 126)));
    editor.SetPosition(QPoint(monitor.right() - 100, monitor.bottom() - 60));
    editor.SetImageData(Picture("png", QSize(200, 100)));
    EXPECT_EQ(editor.geometry().topLeft(), QPoint(monitor.right() + 1 - 250, monitor.bottom() + 1 - 176));
    editor.SetImageData(Picture("png", QSize(monitor.width(), 100)));
    EXPECT_EQ(editor.geometry().left(), monitor.left() + 50);
    EXPECT_EQ(editor.geometry().width(), monitor.width() - 100);
    editor.SetImageData(QVariant());
    EXPECT_EQ(editor.geometry(), QRect(editor.Position(), editor.minimumSize()));
}

// Closing only hides the editor, so it can be shown again. The first close reports false, the
// second true because the picture was cleared in between.
TEST_F(EditPicture, ClosingHidesAndReportsTheChange)
{
    editor.SetImageData(Picture("png"));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    editor.show();
    editor.ActionClearExecute();
    editor.close();
    EXPECT_EQ(ended, (std::vector<bool>{false, true}));
}

TEST_F(EditPicture, TitleBarIconsFollowTheBackground)
{
    EXPECT_EQ(TEditPicture::IconName(QStringLiteral("Open"), true), QStringLiteral("Open_W"));
    EXPECT_EQ(TEditPicture::IconName(QStringLiteral("Open"), false), QStringLiteral("Open"));
    editor.SetCaption(QStringLiteral("Bild"), genNEU);
    editor.SetImageData(Picture("png", QSize(160, 90)));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    const QImage shot = editor.grab().toImage();
    // The point (3, 3) lies in the title bar. Whether the window becomes active depends on the
    // platform, so the expected colour is chosen by its actual state.
    const QColor title = shot.pixelColor(3, 3);
    EXPECT_EQ(title,
              editor.isActiveWindow() ? TEditPicture::TitleColor() : TEditPicture::InactiveTitleColor());
    // This point lies within the picture, and PNG is lossless, so the fill colour of Picture()
    // must appear exactly.
    EXPECT_EQ(shot.pixelColor(80, 60), QColor(0, 120, 200));
    Keep(editor, "EditPicture");
}

} // namespace
