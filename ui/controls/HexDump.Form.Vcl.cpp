#include "ui/controls/HexDump.Form.Vcl.h"

#include "ui/controls/Edits.h"
#include "ui/controls/HexDump.h"

#include <QCoreApplication>
#include <QVBoxLayout>

TFormHexDump::TFormHexDump(QWidget *parent) : QWidget(parent), FHexDump(new THexDump(this))
{
    setWindowTitle(QCoreApplication::translate("HexDump.Form.Vcl", "Hex Dump"));
    resize(640, 320);
    // The edit's caption label sits to its left, outside the layout; the bar leaves it the room.
    auto *bar = new QWidget(this);
    bar->setFixedHeight(34);
    FEditAddress = new THexEdit(bar);
    FEditAddress->setObjectName(QStringLiteral("EditAddress"));
    FEditAddress->setGeometry(64, 7, 100, 21);
    FEditAddress->SetDigits(8);
    FEditAddress->SetValue(0);
    FEditAddress->SetLabelPosition(lpLeft);
    FEditAddress->SetLabelSpacing(4);
    FEditAddress->EditLabel()->SetCaption(QCoreApplication::translate("HexDump.Form.Vcl", "Adresse"));

    FHexDump->setObjectName(QStringLiteral("HexDump"));
    FHexDump->SetPanelLook();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(FHexDump, 1);

    connect(FEditAddress, &QLineEdit::textChanged, this,
            [this] { FHexDump->SetAddress(FEditAddress->Value()); });
}

void TFormHexDump::SetAddress(qint32 address)
{
    FEditAddress->SetValue(address);
    FHexDump->SetAddress(address);
}

TFormHexDump::~TFormHexDump()
{
    // Freeing the window takes the focus from the edit, which then normalises its text; by then the
    // window is no longer there to hear it.
    FEditAddress->disconnect(this);
}
