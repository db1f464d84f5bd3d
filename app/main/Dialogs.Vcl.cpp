/*
 * Builds message boxes on QMessageBox and translates the button pressed into a modal result. The
 * convenience functions all end in MessageDialog for a TDialogConfig, which lets CreateMessageBox
 * build the box, runs it and reads the result from a property of the clicked button. File messages
 * first pass through FileMessageText, which puts the wanted part of the name into the text.
 */
#include "app/main/Dialogs.Vcl.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {
// ButtonCaption and ButtonResult use the TMsgDlgBtn value as the row index, so the table order
// serves both the display and the lookup. Moving a row for looks alone would make them answer for
// another button.
struct TButtonText
{
    TMsgDlgBtn Button;
    const char *Caption;
    TModalResult Result;
};

// In the order the buttons stand in a box.
constexpr TButtonText Buttons[] = {
    {mbYes, "&Ja", mrYes},
    {mbNo, "&Nein", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Abbrechen", mrCancel},
    {mbAbort, "&Abbrechen", mrAbort},
    {mbRetry, "&Wiederholen", mrRetry},
    {mbIgnore, "&Ignorieren", mrIgnore},
    {mbAll, "&Alle", mrAll},
    {mbNoToAll, "&Alle Nein", mrNoToAll},
    {mbYesToAll, "A&lle Ja", mrYesToAll},
    {mbHelp, "&Hilfe", mrHelp},
    {mbClose, "S&chließen", mrClose},
};

// A question gets the same icon as an information; mtCustom gets none.
QMessageBox::Icon IconOf(TMsgDlgType dlgType)
{
    switch (dlgType) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
    case mtConfirmation:
        return QMessageBox::Information;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QString TDialogsVcl::ButtonCaption(TMsgDlgBtn button)
{
    return QString::fromUtf8(Buttons[button].Caption);
}

TModalResult TDialogsVcl::ButtonResult(TMsgDlgBtn button)
{
    return Buttons[button].Result;
}

QString TDialogsVcl::DefaultCaption(TMsgDlgType dlgType)
{
    switch (dlgType) {
    case mtWarning:
        return QStringLiteral("Warnung");
    case mtError:
        return QStringLiteral("Fehler");
    case mtInformation:
        return QStringLiteral("Informationen");
    case mtConfirmation:
        return QStringLiteral("Bestätigen");
    case mtCustom:
        break;
    }
    return QApplication::applicationDisplayName();
}

std::unique_ptr<QMessageBox> TDialogsVcl::CreateMessageBox(const TDialogConfig &config)
{
    auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
    box->setIcon(IconOf(config.DlgType));
    box->setWindowTitle(config.Caption.isEmpty() ? DefaultCaption(config.DlgType) : config.Caption);
    // With a title, the title is the main text and the message stands below it as informative
    // text; without one the message takes the main place.
    if (config.Title.isEmpty()) {
        box->setText(config.Msg);
    } else {
        box->setText(config.Title);
        box->setInformativeText(config.Msg);
    }
    // Walking the table, not config.Buttons, fixes the order: a request for mbNo and mbYes still
    // shows "Ja" before "Nein". A Default missing from config.Buttons is skipped here and sets no
    // default button.
    for (const TButtonText &entry : Buttons) {
        if (!config.Buttons.contains(entry.Button))
            continue;
        // Qt arranges buttons by role, differently per platform; giving them all one role keeps
        // the order in which they are added.
        QPushButton *button = box->addButton(ButtonCaption(entry.Button), QMessageBox::ActionRole);
        // Buttons added by text have no standard button value, so the return value of exec()
        // cannot name them. MessageDialog reads this property instead.
        button->setProperty("modalResult", entry.Result);
        if (entry.Button == config.Default)
            box->setDefaultButton(button);
        // Escape answers as "Abbrechen" does: a box of buttons in the action role alone has no button
        // of its own for it, and ignored both Escape and its close button.
        if (entry.Button == mbCancel)
            box->setEscapeButton(button);
    }
    return box;
}

TModalResult TDialogsVcl::MessageDialog(const TDialogConfig &config)
{
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(config);
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    // Closing the box without a button is the cancellation the box allows.
    return clicked ? clicked->property("modalResult").toInt() : mrCancel;
}

TModalResult TDialogsVcl::MessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgBtn dflt,
                                        TMsgDlgButtons buttons)
{
    return MessageDialog(TDialogConfig{QString(), QString(), msg, dlgType, buttons, dflt});
}

TModalResult TDialogsVcl::MessageDialog(const QString &msg)
{
    // QMessageBox treats a lone button as its escape button, so pressing Escape here answers mrOk.
    return MessageDialog(msg, mtInformation, mbOK, {mbOK});
}

TModalResult TDialogsVcl::WarningDialog(const QString &msg)
{
    return MessageDialog(msg, mtWarning, mbOK, {mbOK});
}

TModalResult TDialogsVcl::ErrorDialog(const QString &msg)
{
    return MessageDialog(msg, mtError, mbOK, {mbOK});
}

// For "/a/b.tar.gz" the part is "b.tar.gz" with mfNorm, "b.tar" with mfShort, ".gz" with mfExt,
// "/a/" with mfPath and the whole name with mfFull.
QString TDialogsVcl::FileMessageText(const QString &msg, const QString &fileName, TDlgFormat dlgFormat)
{
    const QFileInfo info(fileName);
    QString part;
    switch (dlgFormat) {
    case mfNorm:
        part = info.fileName();
        break;
    case mfShort:
        part = info.completeBaseName();
        break;
    case mfExt:
        part = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        break;
    case mfPath:
        // Cut from the name as given, so a relative path stays relative, the final separator is
        // kept, and a bare file name gives an empty part.
        part = fileName.left(fileName.size() - info.fileName().size());
        break;
    case mfFull:
        part = fileName;
        break;
    }
    QString text = msg;
    return text.replace(QLatin1String("%s"), part);
}

TModalResult TDialogsVcl::MessageFileDlg(const QString &msg, const QString &fileName, TDlgFormat dlgFormat,
                                         TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn dflt)
{
    // The default button and the button set change places here: MessageDialog takes the default
    // first.
    return MessageDialog(FileMessageText(msg, fileName, dlgFormat), dlgType, dflt, buttons);
}
