#pragma once

#include <QWidget>

class QLabel;
class QTreeView;

// The property list of a database window: a label saying whose properties they are over the list view
// that a property agent is bound to. Main thread only.
class TFrameProperties : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameProperties(QWidget *parent);

    QLabel *LabelProp() const { return FLabelProp; }
    QTreeView *ListView() const { return FListView; }
    // The names' column as wide as its texts and the values taking the rest, for a narrow frame; call
    // after the list is bound, which sets the list's own widths.
    void FitColumns();

private:
    QLabel *FLabelProp;
    QTreeView *FListView;
};
