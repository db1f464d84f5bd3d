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

private:
    QLabel *FLabelProp;
    QTreeView *FListView;
};
