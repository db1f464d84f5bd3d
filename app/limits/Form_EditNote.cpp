/*
 * Edits a remark in a modal rich-text dialog and hands the result back to the caller. Both Dialog
 * overloads load the text and the standard into the instance, run ShowModal and copy the text back
 * only on OK. The standard lives in m_standard while the dialog is open: the two buttons write and
 * read only that member, and storing it for good is left to the caller.
 */
#include "app/limits/Form_EditNote.h"

#include "ui/controls/FormManager.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// TFrameNote looks the form up under the same literal, so both have to change together.
const QString NoteForm = QStringLiteral("Note");

QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_EditNote", text);
}

} // namespace

TFormEditNote::TFormEditNote(QWidget *parent) : TFormOC(parent)
{
    setObjectName(QStringLiteral("FormEditNote"));
    setWindowTitle(Tr("Bemerkungen"));
    resize(420, 320);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    m_frame = new TFrameRichEdit(ClientArea());
    layout->addWidget(m_frame, 1);
    auto *buttons = new QHBoxLayout;
    m_buttonSave = new QPushButton(Tr("Als Standard &festlegen"), ClientArea());
    m_buttonSave->setObjectName(QStringLiteral("ButtonSave"));
    m_buttonSave->setToolTip(Tr("Aktuelle Werte als Standard speichern"));
    // Only the overload that can return a changed standard shows this button.
    m_buttonSave->setVisible(false);
    m_buttonStandard = new QPushButton(Tr("&Standard"), ClientArea());
    m_buttonStandard->setObjectName(QStringLiteral("ButtonStandard"));
    m_buttonStandard->setToolTip(Tr("Rücksetzen auf Standard"));
    buttons->addWidget(m_buttonSave);
    buttons->addWidget(m_buttonStandard);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_buttonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(m_buttonStandard, &QPushButton::clicked, this, [this] { ButtonStandardClick(); });
}

QString TFormEditNote::Text() const
{
    return m_frame->Text();
}

void TFormEditNote::SetText(const QString &value)
{
    m_frame->SetText(value);
}

bool TFormEditNote::ShowModal()
{
    TFormManager *manager = TFormManager::Instance();
    const TFormLook *look = manager ? manager->TryFindLook(NoteForm) : nullptr;
    // The manager shows the instance its look holds; a dialog created on its own would not be the
    // one shown, so it runs exec itself.
    if (look && look->Form() == this)
        return manager->ShowForm(NoteForm, QString()) == mrOk;
    return exec() == QDialog::Accepted;
}

bool TFormEditNote::Dialog(TRichEdit &richEdit, const QString &standard)
{
    m_standard = standard;
    CopyRichText(richEdit, *m_frame->Editor());
    const bool ok = ShowModal();
    if (ok)
        CopyRichText(*m_frame->Editor(), richEdit);
    // The instance may be used again, so neither the remark nor the standard stays behind.
    m_frame->SetText(QString());
    m_standard.clear();
    return ok;
}

bool TFormEditNote::Dialog(QString &note, QString &standard)
{
    m_buttonSave->setVisible(true);
    m_standard = standard;
    SetText(note);
    if (ShowModal())
        note = Text();
    // The result speaks of the standard, not of the note: with standard "A", storing "B" and then
    // cancelling leaves note alone, sets standard to "B" and returns true.
    if (m_standard == standard)
        return false;
    standard = m_standard;
    return true;
}

void TFormEditNote::ButtonSaveClick()
{
    m_standard = Text();
}

void TFormEditNote::ButtonStandardClick()
{
    SetText(m_standard);
}

void TFormEditNote::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    m_frame->Editor()->setFocus();
}

void RegisterFormEditNote(TFormManager &manager)
{
    TFormLook &look = manager.AddForm(NoteForm, TFormManager::FormClassOf<TFormEditNote>(), false);
    look.Options.include(floModal);
}
