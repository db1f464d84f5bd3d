#pragma once

#include <QAbstractScrollArea>

#include <functional>

// A list whose items are all drawn from one item panel: before each item is painted the owner fills the
// panel's controls with that item's values, and the panel's picture becomes the item. The panel's
// controls are never live; the list takes the clicks and keys, keeps the selected item (ItemIndex) and
// highlights the item under the mouse with the hot colour's alpha (0: no hot highlight).
class TControlList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TControlList(QWidget *parent = nullptr);

    // The template whose controls show one item; its height is the item height.
    QWidget *ItemPanel() const { return FItemPanel; }
    int ItemHeight() const;
    int ItemCount() const { return FItemCount; }
    void SetItemCount(int value);
    // The selected item, -1 for none; setting it scrolls the item into view.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int HotItemIndex() const { return FHotIndex; }
    int HotColorAlpha() const { return FHotColorAlpha; }
    void SetHotColorAlpha(int value);
    // The item at a point of the viewport, -1 where there is none.
    int ItemAt(QPoint pos) const;
    // The item's rectangle in the viewport.
    QRect ItemRect(int index) const;

    // Run before the items are painted (to set the count) and before each item (to fill the panel).
    std::function<void()> OnBeforeDrawItems;
    std::function<void(int index)> OnBeforeDrawItem;
    // A click on an item selected it.
    std::function<void()> OnItemClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateScrollBar();

    QWidget *FItemPanel;
    int FItemCount = 0;
    int FItemIndex = -1;
    int FHotIndex = -1;
    int FHotColorAlpha = 40;
};
