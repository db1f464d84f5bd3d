/*
 * Adds two more buttons to the OK/Cancel panel of TFormOC and leaves their clicks unconnected, so
 * a derived dialog such as TFormProp has to connect them itself.
 */
#include "app/limits/Form_Buttons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_Buttons", text);
}
} // namespace

TFormButtons::TFormButtons(QWidget *parent)
    : TFormOC(parent), m_buttonSave(new QPushButton(Tr("Als Standard &festlegen"), PanelOC())),
      m_buttonStandard(new QPushButton(Tr("&Standard"), PanelOC()))
{
    m_buttonSave->setObjectName(QStringLiteral("ButtonSave"));
    m_buttonSave->setToolTip(Tr("Aktuelle Werte als Standard speichern"));
    m_buttonStandard->setObjectName(QStringLiteral("ButtonStandard"));
    m_buttonStandard->setToolTip(Tr("Rücksetzen auf Standard"));
    m_buttonStandard->setFixedSize(ButtonOk()->size());
    // In a QDialog a focused auto-default button answers Enter; without this, Enter could store or
    // load defaults instead of confirming.
    m_buttonSave->setAutoDefault(false);
    m_buttonStandard->setAutoDefault(false);
    // Left of the stretch that keeps OK and Cancel at the right.
    auto *buttons = static_cast<QHBoxLayout *>(PanelOC()->layout());
    buttons->insertWidget(0, m_buttonSave);
    buttons->insertWidget(1, m_buttonStandard);
}
