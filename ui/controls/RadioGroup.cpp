/*
 * Shows a list of items as radio buttons in a grid and keeps the choice in an exclusive
 * QButtonGroup, whose ids equal the item indexes. Clicks, SetItemIndex and the arrow keys, which
 * come through the event filter and Step, all end in that group. Its toggle signal reports a new
 * choice, while the loss of a choice is reported separately with -1.
 */
#include "ui/controls/RadioGroup.h"

#include "ui/controls/ControlEvents.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent), FButtons(new QButtonGroup(this)), FGrid(new QGridLayout(this))
{
    // A change of choice toggles two buttons, the old one off and the new one on; passing on the
    // second alone gives one signal per change.
    connect(FButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit ItemIndexChanged(id);
    });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    const bool hadChoice = ItemIndex() >= 0;
    for (QAbstractButton *button : FButtons->buttons()) {
        FButtons->removeButton(button);
        delete button;
    }
    FItems = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        button->installEventFilter(this);
        FButtons->addButton(button, i);
        // Children made after the group was shown would stay hidden.
        button->show();
    }
    Arrange();
    if (hadChoice)
        emit ItemIndexChanged(-1);
}

void TRadioGroup::SetColumns(int columns)
{
    FColumns = std::max(1, columns);
    Arrange();
}

void TRadioGroup::Arrange()
{
    const QList<QAbstractButton *> buttons = FButtons->buttons();
    for (QAbstractButton *button : buttons)
        FGrid->removeWidget(button);
    const int count = int(FItems.size());
    // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows, and item 5 lands in row 2, column
    // 1. Without items rows is 0, but the loop that divides by it does not run.
    const int rows = (count + FColumns - 1) / FColumns;
    for (int i = 0; i < count; ++i)
        FGrid->addWidget(FButtons->button(i), i % rows, i / rows);
}

int TRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Without items both limits are -1, so every value means no choice.
    index = std::clamp(index, -1, int(FItems.size()) - 1);
    if (index == ItemIndex())
        return;
    if (index >= 0) {
        FButtons->button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last button go.
    FButtons->setExclusive(false);
    // There is a checked button here, because index is -1 and differs from ItemIndex.
    FButtons->checkedButton()->setChecked(false);
    FButtons->setExclusive(true);
    emit ItemIndexChanged(-1);
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return static_cast<QRadioButton *>(FButtons->button(index));
}

bool TRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        ForwardFocusIn(*this, *static_cast<QFocusEvent *>(event));
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const int from = FButtons->id(qobject_cast<QAbstractButton *>(watched));
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        Step(from, -1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        Step(from, 1);
        return true;
    default:
        return QGroupBox::eventFilter(watched, event);
    }
}

void TRadioGroup::Step(int from, int by)
{
    const int count = int(FItems.size());
    if (count == 0 || from < 0)
        return;
    // Adding count keeps the remainder from going negative: from item 0 of 4, a step of -1 gives
    // 3.
    const int to = (from + by + count) % count;
    Button(to)->setFocus(Qt::OtherFocusReason);
    SetItemIndex(to);
}
