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
    FListView->setObjectName(QStringLiteral("ListView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLabelProp);
    layout->addWidget(FListView, 1);
}

void TFrameProperties::FitColumns()
{
    FListView->header()->setStretchLastSection(true);
    FListView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}
