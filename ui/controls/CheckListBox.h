#pragma once

#include <QListWidget>

// A list box whose items each carry a check box.
class TCheckListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit TCheckListBox(QWidget *parent = nullptr);

    // Replaces the items by unchecked ones with these texts.
    void SetItems(const QStringList &texts);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // The row of the current item, -1 without one.
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }

signals:
    // A check box was ticked or cleared, by the user or by code.
    void ClickCheck(int index);
};
