/*
 * Asks over the message bus whether a rule's settings become the standard's defaults. The
 * constructor subscribes to TDlgDialogRule; an incoming rule runs through OnDialogRule to Execute,
 * and the result goes back in the message's Confirmed field. Ending the modal run leads through
 * done to the close handling.
 */
#include "boxwindows/Form_SaveRule.h"

#include "measurement/Rule.Classes.h"
#include "ui/controls/FormUtils.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Dialogs.Messaging.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_SaveRule", text);
}
} // namespace

TFormSaveRule::TFormSaveRule(QWidget *owner) : TFormOC(owner)
{
    setObjectName(QStringLiteral("FormSaveRule"));
    setWindowTitle(Tr("Standard für Richtlinie"));
    auto *layout = new QVBoxLayout(ClientArea());
    FLabelSave = new QLabel(
        Tr("Die aktuelle Eigenschaften gelten als zukünftigen Standard für diese Richtlinie."), ClientArea());
    FLabelSave->setObjectName(QStringLiteral("LabelSave"));
    FLabelSave->setWordWrap(true);
    auto *labelLaw = new QLabel(Tr("Richtlinienbezeichnung"), ClientArea());
    labelLaw->setObjectName(QStringLiteral("LabelLaw"));
    FEditLaw = new QLineEdit(ClientArea());
    FEditLaw->setObjectName(QStringLiteral("EditLaw"));
    labelLaw->setBuddy(FEditLaw);
    layout->addWidget(FLabelSave);
    layout->addSpacing(6);
    layout->addWidget(labelLaw);
    layout->addWidget(FEditLaw);
    ClientArea()->setMinimumWidth(320);
    FSubscription = TMessageManagerRemote::Instance().Subscribe(
        typeid(TDlgDialogRule),
        [this](QObject *, TMessageRemote &message) { OnDialogRule(static_cast<TDlgDialogRule &>(message)); });
}

// The subscribed handler captures this dialog, so it must be removed before the object is gone.
TFormSaveRule::~TFormSaveRule()
{
    TMessageManagerRemote::Instance().Unsubscribe(typeid(TDlgDialogRule), FSubscription);
}

bool TFormSaveRule::Execute(TRule &rule)
{
    FEditLaw->setText(rule.Law);
    CenterOnActiveForm(this);
    // The dialog is opened by its registered name instead of directly. Any result but OK leaves
    // the standard's name untouched.
    if (TMessageDialog::ShowForm(QStringLiteral("SaveRule"), QString()) != mrOk)
        return false;
    const QString law = FEditLaw->text();
    // An emptied or unchanged name is not an error: the name is kept and the answer is still true,
    // since the user did press OK.
    if (!law.isEmpty() && law != rule.Law)
        SetStandardName(rule.Richtlinie(), law);
    return true;
}

void TFormSaveRule::OnDialogRule(TDlgDialogRule &message)
{
    // The dialog runs once: a rule sent while it is open belongs to another form.
    if (!message.Value || isVisible())
        return;
    // Written only for a rule this dialog handles; an ignored message keeps the value its sender
    // gave it.
    message.Confirmed = Execute(*message.Value);
}

void TFormSaveRule::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    UpdatePanelOC(*this, palette().color(QPalette::Light));
}

void TFormSaveRule::done(int result)
{
    TFormOC::done(result);
    // A hidden window gets no close event of its own: the look's close handling, which frees the
    // dialog, is given one directly.
    QCloseEvent event;
    QCoreApplication::sendEvent(this, &event);
}
