/*
 * Keeps a check state on the list's rows and reports item changes by row through ClickCheck.
 * Filling the list is silent, while SetChecked reports a changed state just as a user's click
 * does.
 */
#include "ui/controls/CheckListBox.h"

TCheckListBox::TCheckListBox(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { emit ClickCheck(row(item)); });
}

void TCheckListBox::SetItems(const QStringList &texts)
{
    // Without the blocker, setting up the new items would raise itemChanged and so ClickCheck.
    const QSignalBlocker blocker(this);
    clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
