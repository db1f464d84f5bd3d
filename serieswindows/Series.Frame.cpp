/*
 * Builds the paired lists of a series window and keeps them coupled. Each list gets its own
 * utilities, image list and synchroniser, and the two synchronisers are pointed at each other once
 * both exist. Sizing is separate: FitPunktColumns makes the points' columns follow their contents,
 * and from then on a resized column leads to WidenPunkt, which divides the splitter anew.
 */
#include "serieswindows/Series.Frame.h"

#include "serieswindows/Series.ListImages.h"
#include "ui/controls/Controls.Utils.h"
#include "ui/controls/ImageList.Types.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QTreeView *MakeList(QWidget *parent, const char *name, const QString &hint)
{
    auto *list = new QTreeView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(hint);
    list->setRootIsDecorated(false);
    // Spares the view measuring each row, on condition that all rows of the list are equally high.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Grid lines between the cells, as a report view draws them.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid palette(midlight); }"));
    return list;
}
} // namespace

TFrameSeries::TFrameSeries(QWidget *owner)
    : QWidget(owner), FLabelReihe(new QLabel(QStringLiteral("Eigenschaften der Messpunkte"), this)),
      FPanelList(new QSplitter(Qt::Horizontal, this)),
      FListPunkt(MakeList(FPanelList, "ListPunkt", QStringLiteral("Messpunkte"))),
      FListMess(MakeList(FPanelList, "ListMess", QStringLiteral("Messungen"))),
      FUtilsPunkt(std::make_unique<TListViewUtils>(FListPunkt)),
      FUtilsMess(std::make_unique<TListViewUtils>(FListMess)), FImagesPunkt(SeriesListImages()),
      FImagesMess(SeriesListImages()), FSyncPunkt(std::make_unique<TListViewSync>(FListPunkt, *FUtilsPunkt)),
      FSyncMess(std::make_unique<TListViewSync>(FListMess, *FUtilsMess))
{
    setObjectName(QStringLiteral("FrameSeries"));
    FLabelReihe->setObjectName(QStringLiteral("LabelReihe"));
    FPanelList->setObjectName(QStringLiteral("PanelList"));
    FPanelList->addWidget(FListPunkt);
    FPanelList->addWidget(FListMess);
    FPanelList->setChildrenCollapsible(false);
    FSyncPunkt->SetSyncView(FSyncMess.get());
    FSyncMess->SetSyncView(FSyncPunkt.get());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLabelReihe);
    layout->addWidget(FPanelList, 1);
    // Without an owner or an owner's layout the frame is not placed, and the creator has to do it.
    if (auto *parentLayout = owner ? owner->layout() : nullptr)
        parentLayout->addWidget(this);
}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// forward-declares them.
TFrameSeries::~TFrameSeries() = default;

void TFrameSeries::FitPunktColumns()
{
    QHeaderView *header = FListPunkt->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Each call adds another connection, so one call per frame is enough.
    connect(header, &QHeaderView::sectionResized, this, &TFrameSeries::WidenPunkt);
}

void TFrameSeries::WidenPunkt()
{
    // The scroll bar's width is counted even while the bar is hidden, so its appearing does not
    // cover the last column.
    const int wanted = FListPunkt->header()->length() + 2 * FListPunkt->frameWidth() +
                       FListPunkt->verticalScrollBar()->sizeHint().width();
    const int room = FPanelList->width() - FPanelList->handleWidth();
    if (room <= 0)
        return;
    // With a room of 600, columns wanting 220 give 220 and 380, while columns wanting 400 are held
    // at 300 and 300.
    const int points = std::min(wanted, room / 2);
    FPanelList->setSizes({points, room - points});
}
