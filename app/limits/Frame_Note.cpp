/*
 * Shows a remark that cannot be edited in place and opens the remarks editor on a click. A press
 * on the frame, the text or the label ends in FrameMouseDown, which calls OnEdit, picks the
 * editor, lets it change m_richEdit directly and reports OK through OnChange.
 */
#include "app/limits/Frame_Note.h"

#include "app/limits/Form_EditNote.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/RichEditX.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Frame_Note", text);
}

} // namespace

TFrameNote::TFrameNote(QWidget *parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("FrameNote"));
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_labelNote = new QLabel(Tr("Bemerkungen:"), this);
    m_labelNote->setObjectName(QStringLiteral("LabelNote"));
    layout->addWidget(m_labelNote);
    m_richEdit = new TRichEdit(this);
    m_richEdit->setObjectName(QStringLiteral("RichEdit"));
    m_richEdit->setReadOnly(true);
    m_richEdit->setEnabled(false);
    m_richEdit->setToolTip(Tr("Bemerkungen zu diesem Durchgang"));
    layout->addWidget(m_richEdit, 1);
    // A disabled edit takes no mouse events; the frame takes the click for it.
    m_richEdit->installEventFilter(this);
    m_labelNote->installEventFilter(this);
}

QString TFrameNote::Text() const
{
    return GetRichText(*m_richEdit);
}

void TFrameNote::SetText(const QString &value)
{
    SetRichText(*m_richEdit, value);
}

// Drops the standard together with the remark, so neither reaches the next one shown.
void TFrameNote::Close()
{
    SetRichText(*m_richEdit, QString());
    m_standard.clear();
}

void TFrameNote::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    FrameMouseDown();
}

bool TFrameNote::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_richEdit || watched == m_labelNote)) {
        FrameMouseDown();
        // The press ends here, so it does not go on to the frame's mousePressEvent and open the
        // editor again.
        return true;
    }
    return TFrame::eventFilter(watched, event);
}

void TFrameNote::FrameMouseDown()
{
    // Runs before Editor and the text are read, so what the handler sets there counts for this
    // click.
    if (OnEdit)
        OnEdit(*this);
    TFormEditNote *editor = Editor;
    TFormManager *manager = TFormManager::Instance();
    // A registered form "Note" takes precedence over Editor. The cast relies on that name being
    // registered for TFormEditNote.
    if (manager && manager->TryFindLook(QStringLiteral("Note")))
        editor = static_cast<TFormEditNote *>(manager->FormLook(QStringLiteral("Note")).CreateForm(window()));
    if (!editor)
        return;
    editor->setWindowTitle(Tr("Bemerkungen zu dieser Messreihe"));
    // OnChange follows every OK, even when the text stayed the same.
    if (editor->Dialog(*m_richEdit, m_standard) && OnChange)
        OnChange(*this);
}
