#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A titled frame with one radio button per item, at most one of them chosen. The buttons run top to
// bottom through the columns. The arrow keys move to the previous or next item and choose it, wrapping
// at the ends.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList Items() const { return FItems; }
    // Replaces the buttons; no item is chosen afterwards.
    void SetItems(const QStringList &items);
    int Columns() const { return FColumns; }
    // At least one column.
    void SetColumns(int columns);
    // The chosen item, -1 for none.
    int ItemIndex() const;
    // Values beyond the items choose the last item, values below -1 choose none.
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const;

signals:
    // The chosen item changed, by the user or by code.
    void ItemIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Arrange();
    void Step(int from, int by);

    QStringList FItems;
    int FColumns = 1;
    QButtonGroup *FButtons;
    QGridLayout *FGrid;
};
