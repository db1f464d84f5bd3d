/*
 * Asks the user to confirm a deletion or the loss of changes, in German wording that follows the
 * gender, number and scope of the request. While a TConfirmHandler exists, each confirmation
 * message opens a modal dialog through TFormConfirm::Dialog, and the answer and the "do not ask
 * again" choice go back in that message. Controls are placed by hand, so Arrange must run after
 * every change of text.
 */
#include "boxwindows/Confirm.Dialog.h"

#include "uicore/dialogs/Messaging.Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <array>

namespace {
// The gender is used as an index, so the enumeration must run neuter, masculine, feminine; at()
// throws for a value beyond these.
QString ByGender(TGender gender, const char *neuter, const char *masculine, const char *feminine)
{
    const std::array<const char *, 3> texts{neuter, masculine, feminine};
    return QString::fromUtf8(texts.at(std::size_t(gender)));
}
} // namespace

TFormConfirm::TFormConfirm(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Achtung"));
    setObjectName(QStringLiteral("Comfirm"));
    FImage = new QLabel(this);
    FImage->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("ConfirmMessage"));
    FMessage->setWordWrap(true);
    FYes = new QPushButton(QStringLiteral("Ja"), this);
    FYes->setDefault(true);
    FNo = new QPushButton(QStringLiteral("Nein"), this);
    FNoMore = new QCheckBox(this);
    FNoMore->setToolTip(QStringLiteral("Keine Abfrage mehr vor dem Löschen ?"));
    connect(FYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(FNo, &QPushButton::clicked, this, &QDialog::reject);
    // Set before SetRequest, because Arrange derives the text width and with it the height from
    // the window's width.
    setFixedWidth(Scale(400));
    SetRequest(TConfirmMsg());
}

// Sizes are given for 96 dpi and the division truncates: at 120 dpi 12 becomes 15, and 22 becomes
// 27.
int TFormConfirm::Scale(int pixels) const
{
    return pixels * logicalDpiY() / 96;
}

QString TFormConfirm::Message(const TConfirmMsg &c)
{
    // Takes precedence over the quantity, which is not looked at for this question.
    if (c.Confirm == cfNoSave)
        return QStringLiteral("Die Änderungen gehen verloren. Fortfahren?");
    const bool plural = c.Count >= 2;
    switch (c.Quant) {
    case quOne:
        // Both texts go into one arg call, so a name that itself contains "%1" is not substituted
        // again.
        return ByGender(c.Gender, "Soll das %1 \"%2\" gelöscht werden?",
                        "Soll der %1 \"%2\" gelöscht werden?", "Soll die %1 \"%2\" gelöscht werden?")
            .arg(c.Subject, c.Name);
    case quSel:
        // From two on the count is named: 3 and "Messungen" give "Sollen alle 3 selektierten
        // Messungen gelöscht werden?". A count of 0 or 1 takes the singular below.
        if (plural)
            return QStringLiteral("Sollen alle %1 selektierten %2 gelöscht werden?")
                .arg(c.Count)
                .arg(c.Subject);
        return ByGender(c.Gender, "Soll das selektierte %1 gelöscht werden?",
                        "Soll der selektierte %1 gelöscht werden?",
                        "Soll die selektierte %1 gelöscht werden?")
            .arg(c.Subject);
    case quAll:
        if (plural)
            return QStringLiteral("Sollen alle %1 %2 gelöscht werden?").arg(c.Count).arg(c.Subject);
        return ByGender(c.Gender, "Soll das %1 gelöscht werden?", "Soll der %1 gelöscht werden?",
                        "Soll die %1 gelöscht werden?")
            .arg(c.Subject);
    case quNone:
        break;
    }
    return {};
}

void TFormConfirm::SetRequest(const TConfirmMsg &confirm)
{
    FMessage->setText(Message(confirm));
    FNoMore->setChecked(false);
    FNoMore->setText(QStringLiteral("Diese Frage für %1 nicht mehr stellen").arg(confirm.Subject));
    Arrange();
}

bool TFormConfirm::NoMore() const
{
    return FNoMore->isChecked();
}

// At 96 dpi the text starts at 60 and is 400 - 60 - 12 = 328 wide. A text 32 high puts the buttons
// at 78, the check box at 118 and makes the window 178 high.
void TFormConfirm::Arrange()
{
    const int margin = Scale(12);
    const int textLeft = margin + Scale(48);
    const int textWidth = width() - textLeft - margin;
    FImage->setGeometry(margin, margin, Scale(32), Scale(32));
    // The label's height for the text with word wrapping decides where the buttons go.
    const int textHeight = FMessage->heightForWidth(textWidth);
    FMessage->setGeometry(textLeft, margin, textWidth, textHeight);
    const int buttonTop = textHeight + Scale(46);
    const int buttonWidth = Scale(88);
    FYes->setGeometry(width() / 2 - buttonWidth - Scale(6), buttonTop, buttonWidth, Scale(26));
    FNo->setGeometry(width() / 2 + Scale(6), buttonTop, buttonWidth, Scale(26));
    FNoMore->setGeometry(margin, buttonTop + Scale(40), width() - 2 * margin, Scale(22));
    setFixedHeight(buttonTop + Scale(100));
}

void TFormConfirm::showEvent(QShowEvent *event)
{
    // Repeated because font or resolution may have changed since the text was set.
    Arrange();
    QApplication::beep();
    QDialog::showEvent(event);
}

bool TFormConfirm::Dialog(TConfirmMsg &confirm)
{
    TFormConfirm form(QApplication::activeWindow());
    form.SetRequest(confirm);
    const bool yes = form.exec() == QDialog::Accepted;
    // Taken over after "Nein" as well as after "Ja".
    confirm.NoMore = form.NoMore();
    return yes;
}

TConfirmHandler::TConfirmHandler()
    : FSubscription(TDlgMessageConfirmExt::Subscribe([](QObject *, TDlgMessageConfirmExt &message) {
          message.Confirmed = TFormConfirm::Dialog(message.Value);
      }))
{}

// Ends the subscription made in the constructor, so no dialog is opened for messages after the
// handler is gone.
TConfirmHandler::~TConfirmHandler()
{
    TDlgMessageConfirmExt::Unsubscribe(FSubscription);
}
