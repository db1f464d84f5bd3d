/*
 * Builds a dialog base from two stacked widgets: a client area that takes the spare height, and a
 * panel of fixed height whose buttons end the dialog through accept and reject. The constructor
 * lays everything out and leaves the panel hidden. UpdatePanelOC later colours the dialog and
 * reveals the panel.
 */
#include "ui/controls/OCForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("OCForm", text);
}

constexpr int PanelHeight = 45;
constexpr QSize ButtonSize(75, 25);
constexpr int ButtonGap = 6;

QPushButton *MakeButton(QWidget *panel, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setFixedSize(ButtonSize);
    return button;
}

} // namespace

// Members are initialised in the order of their declaration, so m_panelOC must stay declared
// before the buttons, which take it as their parent.
TFormOC::TFormOC(QWidget *parent)
    : QDialog(parent), m_clientArea(new QWidget(this)), m_panelOC(new QWidget(this)),
      m_buttonOk(MakeButton(m_panelOC, "ButtonOk", Tr("&Ok"), Tr("Änderungen übernehmen"))),
      m_buttonCancel(MakeButton(m_panelOC, "ButtonCancel", Tr("A&bbrechen"), Tr("Änderungen verwerfen")))
{
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    m_panelOC->setObjectName(QStringLiteral("PanelOC"));
    m_panelOC->setFixedHeight(PanelHeight);
    m_buttonOk->setDefault(true);
    connect(m_buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Cancel left of OK, both kept at the bottom right of the dialog however it is sized.
    auto *buttons = new QHBoxLayout(m_panelOC);
    buttons->setSpacing(ButtonGap);
    buttons->addStretch();
    buttons->addWidget(m_buttonCancel);
    buttons->addWidget(m_buttonOk);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_clientArea, 1);
    form->addWidget(m_panelOC);
    // Tab goes from OK to Cancel, against their order on the screen.
    setTabOrder(m_buttonOk, m_buttonCancel);
    m_panelOC->hide();
    resize(304, 185);
}

void UpdatePanelOC(TFormOC &form, const QColor &styleLight)
{
    // The palette is copied, changed in the one role and set again, so the dialog's other colours
    // stay as they were.
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, styleLight);
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    form.PanelOC()->show();
}
