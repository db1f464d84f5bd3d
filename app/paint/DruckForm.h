#pragma once

#include <QDialog>
#include <QPicture>

class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class TPageImage;
class TPainter;

// The print preview "Druckvorschau": the pages of a painter one at a time, fitted into the window or
// zoomed to a page width, with a page bar; "&Drucken" prints them. A left click on the page zooms
// there (in the zoom view it centres the view on the click), a right click returns to the fit view.
// The wheel turns the pages in the fit view and scrolls in the zoom view (horizontally with Ctrl);
// with Shift it enlarges the zoom width by a tenth of the turn per notch and zooms at the mouse. The
// window never changes the painter. Main thread only.
class TFormDruck : public QDialog
{
    Q_OBJECT

public:
    // zoomWidth: the page width of the zoom view in pixels, 0 to start at the screen width less 32.
    TFormDruck(TPainter &painter, int zoomWidth, QWidget *parent = nullptr);
    ~TFormDruck() override;

    // Runs the preview of a painter whose printer and margins are set up (through the form look
    // "Print" when the form manager has one); prints when the user presses "&Drucken".
    static void Preview(TPainter &painter);

    void ShowPage(int page);
    void SetZoom(bool zoom);
    // Zooms so that the point (x, y) of the page picture comes to the middle of the view.
    void ZoomAt(int x, int y);
    void NextClick();
    void PrevClick();
    void ZoomClick() { SetZoom(!FZooming); }

    int Page() const { return FPage; }
    bool Zooming() const { return FZooming; }
    int ZoomWidth() const { return FZoomWidth; }
    // Where the page picture lies in the scroll box's contents.
    QRect ImageGeometry() const;
    QScrollArea *ScrollBox() const { return FScrollBox; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FitLayout();
    void ImageMouseDown(Qt::MouseButton button, QPoint position);
    // The wheel at a position in the page picture's pixels.
    void MouseWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint imagePosition);
    void ScrollTo(int horizontal, int vertical);

    TPainter &FPainter;
    int FPage = 0;
    bool FZooming = false;
    int FZoomWidth = 0;
    QPicture FPicture;
    QLabel *FStatusPage = nullptr;
    QScrollArea *FScrollBox = nullptr;
    QWidget *FContents = nullptr;
    TPageImage *FImage = nullptr;
    QScrollBar *FScrollBar = nullptr;
    QPushButton *FPrev = nullptr;
    QPushButton *FNext = nullptr;
};
