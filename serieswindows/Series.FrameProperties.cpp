#include "serieswindows/Series.FrameProperties.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

TFrameProperties::TFrameProperties(QWidget *parent)
    : QWidget(parent), FLabelProp(new QLabel(this)), FListView(new QTreeView(this))
{
    setObjectName(QStringLiteral("FrameProp"));
    FLabelProp->setObjectName(QStringLiteral("LabelProp"));
    // A record's name in the caption (a pass's date and time) may be wider than the narrow series panel.
    FLabelProp->setWordWrap(true);
    FListView->setObjectName(QStringLiteral("ListView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLabelProp);
    layout->addWidget(FListView, 1);
}

void TFrameProperties::FitColumns()
{
    // Stretched rather than the last section stretched: that one never gets narrower than the width
    // the list gave it.
    FListView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FListView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
}
