#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QSplitter;
class QTreeView;
class TImageList;
class TListViewSync;
class TListViewUtils;

// The two lists of a series window side by side: the measuring points and the measurements, row i of
// the one pairs with row i of the other, so both stay scrolled to the same top row.
class TFrameSeries : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameSeries(QWidget *owner);
    ~TFrameSeries() override;

    QLabel *LabelReihe() const { return FLabelReihe; }
    QTreeView *ListPunkt() const { return FListPunkt; }
    QTreeView *ListMess() const { return FListMess; }
    QSplitter *PanelList() const { return FPanelList; }
    TListViewUtils &UtilsPunkt() const { return *FUtilsPunkt; }
    TListViewUtils &UtilsMess() const { return *FUtilsMess; }
    // The pictures of each list's icon columns, for the list's adapter.
    TImageList &ImagesPunkt() const { return *FImagesPunkt; }
    TImageList &ImagesMess() const { return *FImagesMess; }
    // The points' columns as wide as their texts, and the points list as wide as its columns (up to
    // half of the lists' room), for a window whose points list would otherwise cut them.
    void FitPunktColumns();
    // The points list as wide as its columns (up to half of the lists' room) once more, for a window
    // that gave the lists less room after its first layout.
    void WidenPunkt();

private:
    QLabel *FLabelReihe;
    QSplitter *FPanelList;
    QTreeView *FListPunkt;
    QTreeView *FListMess;
    std::unique_ptr<TListViewUtils> FUtilsPunkt;
    std::unique_ptr<TListViewUtils> FUtilsMess;
    // The lists' adapters draw from them; the window's series, which holds the adapters, goes first.
    std::unique_ptr<TImageList> FImagesPunkt;
    std::unique_ptr<TImageList> FImagesMess;
    // Declared after the utilities: they go first and hand the utilities' scroll handlers back.
    std::unique_ptr<TListViewSync> FSyncPunkt;
    std::unique_ptr<TListViewSync> FSyncMess;
};
