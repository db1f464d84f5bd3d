/*
 * Wraps the rich-text frame in a resizable dialog with Cancel at the left edge and OK at the
 * right. The buttons do no more than set the dialog's result; the text stays in the frame, where
 * the caller puts it before and reads it after through FrameRichEdit or Editor.
 */
#include "ui/controls/Rich.Edit.h"

#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TRichEditor::TRichEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RichEditor"));
    setWindowTitle(QCoreApplication::translate("Rich.Edit", "Bemerkung"));
    // Added to the present flags, since setWindowFlags replaces the whole set.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(376, 282);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_frame = new TFrameRichEdit(this);
    layout->addWidget(m_frame, 1);
    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QCoreApplication::translate("Rich.Edit", "Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setFixedWidth(180);
    m_ok = new QPushButton(QCoreApplication::translate("Rich.Edit", "OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setFixedWidth(180);
    m_ok->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TRichEdit *TRichEditor::Editor() const
{
    return m_frame->Editor();
}

void TRichEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Moves the focus into the text at each show, so that typing goes there and not into a box of
    // the tool bar.
    Editor()->setFocus();
}
