/*
 * Shows the pages of a TPainter in a preview dialog and prints them if the user accepts. ShowPage
 * renders a page into FPicture, which the page picture widget draws from, and returns to the
 * fitted view. The dialog is either fitted, with the image sized by FitLayout to the window, or
 * zoomed, with the image FZoomWidth wide and scrolled; SetZoom switches between the two. Mouse and
 * wheel events of the scroll box and the image arrive through eventFilter.
 */
#include "app/paint/DruckForm.h"

#include "app/options/Unit_Options.h"
#include "app/paint/Paint.h"
#include "foundation/base/Rects.h"
#include "ui/controls/FormManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QString Text(const char *text)
{
    return QCoreApplication::translate("DruckForm", text);
}

// The gap around the page picture in the scroll box.
constexpr int Gap = 8;

} // namespace

// The page picture, stretched to the widget's size; it keeps the last rendering of that size.
class TPageImage : public QWidget
{
public:
    // Refers to the dialog's picture without copying it. After the picture is rendered anew,
    // Changed has to be called, since a new page of the same size would otherwise leave the old
    // cache on screen.
    TPageImage(const QPicture &picture, QWidget *parent) : QWidget(parent), FPicture(picture)
    {
        setObjectName(QStringLiteral("Image"));
        setCursor(Qt::PointingHandCursor);
    }
    // A null pixmap has size 0 x 0 and so fails the size check in paintEvent, which forces a new
    // rendering.
    void Changed()
    {
        FCache = QPixmap();
        update();
    }

protected:
    // Renders only when the widget's size differs from the cache; scrolling and uncovering just
    // copy the pixmap. An empty picture leaves the page white.
    void paintEvent(QPaintEvent *) override
    {
        if (FCache.size() != size()) {
            FCache = QPixmap(size());
            FCache.fill(Qt::white);
            const QRect bounds = FPicture.boundingRect();
            if (bounds.width() > 0 && bounds.height() > 0) {
                // The resolution factor cancels the scaling that the replay adds by itself. With
                // bounds 800 wide, a widget 400 wide, the picture at 96 dpi and the pixmap at 192,
                // the scale is 0.5 * 96 / 192 = 0.25, and the replay's factor of 2 brings it back
                // to 0.5.
                QPainter painter(&FCache);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                // A picture replays scaled from its resolution to the device's.
                painter.scale(
                    double(width()) / bounds.width() * FPicture.logicalDpiX() / FCache.logicalDpiX(),
                    double(height()) / bounds.height() * FPicture.logicalDpiY() / FCache.logicalDpiY());
                painter.translate(-bounds.topLeft());
                painter.drawPicture(0, 0, FPicture);
            }
        }
        QPainter(this).drawPixmap(0, 0, FCache);
    }

private:
    const QPicture &FPicture;
    QPixmap FCache;
};

TFormDruck::TFormDruck(TPainter &painter, int zoomWidth, QWidget *parent)
    : QDialog(parent), FPainter(painter), FZoomWidth(zoomWidth)
{
    setObjectName(QStringLiteral("FormDruck"));
    setWindowTitle(Text("Druckvorschau"));
    setToolTip(Text("Vorschau für Drucken"));
    setMinimumSize(250, 250);
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(640, 800);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    const auto button = [this, buttons](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default and would take over the Enter key when
        // focused; with that off, Enter stays with Print, the default set below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *close = button("Close", Text("&Schließen"), Text("Druckvorschau beenden"));
    QPushButton *print = button("Print", Text("&Drucken"), Text("Drucken"));
    QPushButton *zoom = button("Zoom", Text("&Zoom"), Text("Zoom"));
    FPrev = button("Prev", QStringLiteral("<"), Text("vorherige Seite"));
    FNext = button("Next", QStringLiteral(">"), Text("nächste Seite"));
    buttons->addStretch(1);
    print->setDefault(true);
    // Close and Print differ only in the dialog's result, which Preview evaluates; nothing is
    // printed from inside the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(zoom, &QPushButton::clicked, this, &TFormDruck::ZoomClick);
    connect(FPrev, &QPushButton::clicked, this, &TFormDruck::PrevClick);
    connect(FNext, &QPushButton::clicked, this, &TFormDruck::NextClick);
    layout->addLayout(buttons);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setBackgroundRole(QPalette::Dark);
    // The contents are sized by SetZoom and FitLayout, so the scroll area must not resize them
    // itself.
    FScrollBox->setWidgetResizable(false);
    FContents = new QWidget;
    FContents->setObjectName(QStringLiteral("ScrollContents"));
    FImage = new TPageImage(FPicture, FContents);
    FScrollBox->setWidget(FContents);
    // Installed once both FScrollBox and FImage are set, because eventFilter compares against
    // them.
    FScrollBox->viewport()->installEventFilter(this);
    FImage->installEventFilter(this);
    body->addWidget(FScrollBox, 1);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    // Pages count from 0, so five pages give the range 0 to 4; the lower limit of 0 covers a
    // painter without pages.
    FScrollBar->setMaximum(std::max(0, FPainter.Pages() - 1));
    FScrollBar->setPageStep(1);
    // ShowPage sets FPage before it moves the bar, so the comparison keeps that move from calling
    // ShowPage again.
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int page) {
        if (page != FPage)
            ShowPage(page);
    });
    body->addWidget(FScrollBar);
    layout->addLayout(body, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    FStatusPage = new QLabel(status);
    FStatusPage->setObjectName(QStringLiteral("StatusPage"));
    FStatusPage->setMinimumWidth(150);
    status->addWidget(FStatusPage);
    auto *second = new QLabel(status);
    second->setMinimumWidth(50);
    status->addWidget(second, 1);
    layout->addWidget(status);

    // Comes last, because it uses the buttons, the bar, the image and the status label created
    // above.
    ShowPage(0);
}

TFormDruck::~TFormDruck() = default;

void TFormDruck::Preview(TPainter &painter)
{
    // 0 means that no zoom width was chosen; SetZoom then derives one from the screen.
    const int zoom = painter.Options() ? painter.Options()->Zoom : 0;
    TFormManager *manager = TFormManager::Instance();
    TFormLook *look = manager ? manager->TryFindLook(QStringLiteral("Print")) : nullptr;
    bool print = false;
    // The look's factory is replaced for this one call. The replacement and the form both refer to
    // the caller's painter, so on either way out the form is destroyed and the former factory put
    // back.
    if (look) {
        const TFormLook::TFormClass before = look->FormClass;
        look->FormClass = [&painter, zoom](QWidget *owner) { return new TFormDruck(painter, zoom, owner); };
        try {
            print = look->Start(QString()) == mrOk;
        } catch (...) {
            look->DestroyForm();
            look->FormClass = before;
            throw;
        }
        look->DestroyForm();
        look->FormClass = before;
    } else {
        TFormDruck form(painter, zoom);
        print = form.exec() == QDialog::Accepted;
    }
    // By now the dialog is gone in both branches, so printing runs without the preview window.
    if (print)
        painter.Print();
}

// Rendering has to precede Changed and SetZoom, which work from the new picture's contents and
// bounds. page counts from 0 and is shown from 1: page 2 of five reads "Seite 3 von 5".
void TFormDruck::ShowPage(int page)
{
    FPainter.GetPreview(FPicture, page);
    FImage->Changed();
    FPage = page;
    SetZoom(false);
    const int pages = FPainter.Pages();
    FStatusPage->setText(Text("Seite %1 von %2").arg(page + 1).arg(pages));
    FPrev->setVisible(pages > 1);
    FNext->setVisible(pages > 1);
    FNext->setEnabled(page + 1 < pages);
    FPrev->setEnabled(page > 0);
    if (FScrollBar->value() != page)
        FScrollBar->setValue(page);
}

// The page bar is visible only in the fitted view and with more than one page.
void TFormDruck::SetZoom(bool zoom)
{
    FZooming = zoom;
    FScrollBar->setVisible(!zoom && FPainter.Pages() > 1);
    const QRect bounds = FPicture.boundingRect();
    if (zoom) {
        // On a screen 1920 wide this gives 1888, without a screen 992. The value is kept, so later
        // zooms use the same width until the wheel changes it.
        if (FZoomWidth == 0) {
            const QScreen *screen = this->screen();
            FZoomWidth = (screen ? screen->geometry().width() : 1024) - 32;
        }
        // Keeps the page's proportions: bounds of 2100 x 2970 at a zoom width of 1000 give a
        // height of 1414. The 64-bit product avoids an overflow, and an empty picture gets height
        // 0.
        const int height =
            bounds.width() > 0 ? int(qint64(bounds.height()) * FZoomWidth / bounds.width()) : 0;
        FImage->setGeometry(Gap, Gap, FZoomWidth, height);
        FContents->resize(FZoomWidth + 2 * Gap, height + 2 * Gap);
    } else {
        ScrollTo(0, 0);
        FitLayout();
    }
}

// Does nothing while zoomed, so resizing the window does not undo the zoom.
void TFormDruck::FitLayout()
{
    if (FZooming)
        return;
    // The page bar stands beside the scroll box, so the box's viewport is already the room left.
    const QSize room = FScrollBox->viewport()->size();
    FContents->resize(room);
    const QRect bounds = FPicture.boundingRect();
    // Leaves the gap on all four sides: a room of 640 x 700 becomes 624 x 684 for the page. A room
    // of 16 pixels or less in either direction leaves nothing, and the image then keeps its former
    // geometry.
    const TRect inner{Gap, Gap, room.width() - Gap, room.height() - Gap};
    if (bounds.width() <= 0 || bounds.height() <= 0 || inner.Right <= inner.Left || inner.Bottom <= inner.Top)
        return;
    const TRect fitted = FitRectAspect(inner, bounds.width(), bounds.height());
    FImage->setGeometry(fitted.Left, fitted.Top, fitted.Right - fitted.Left, fitted.Bottom - fitted.Top);
}

// Relative to the scrolled contents, so the gap is included and the scroll position has no
// influence.
QRect TFormDruck::ImageGeometry() const
{
    return FImage->geometry();
}

// The scroll bars clamp to their range, so callers may pass negative or too large values near the
// page's edges.
void TFormDruck::ScrollTo(int horizontal, int vertical)
{
    FScrollBox->horizontalScrollBar()->setValue(horizontal);
    FScrollBox->verticalScrollBar()->setValue(vertical);
}

// Takes a point in the image's present coordinates and brings it to the middle of the scroll box.
// The old size must be read before SetZoom changes it: x = 100 on an image 400 wide becomes 400 at
// a zoom width of 1600, and a box 600 wide then scrolls to 400 - 300 = 100.
void TFormDruck::ZoomAt(int x, int y)
{
    const QSize before = FImage->size();
    SetZoom(true);
    const QSize after = FImage->size();
    if (before.width() <= 0 || before.height() <= 0)
        return;
    ScrollTo(int(qint64(x) * after.width() / before.width()) - FScrollBox->width() / 2,
             int(qint64(y) * after.height() / before.height()) - FScrollBox->height() / 2);
}

void TFormDruck::NextClick()
{
    if (FPage + 1 < FPainter.Pages())
        ShowPage(FPage + 1);
}

void TFormDruck::PrevClick()
{
    if (FPage > 0)
        ShowPage(FPage - 1);
}

// The position is in image coordinates. A left click zooms in at that point or, when already
// zoomed, centres it; a right click returns to the fitted view.
void TFormDruck::ImageMouseDown(Qt::MouseButton button, QPoint position)
{
    if (button == Qt::LeftButton) {
        if (FZooming)
            ScrollTo(position.x() - FScrollBox->width() / 2, position.y() - FScrollBox->height() / 2);
        else
            ZoomAt(position.x(), position.y());
    } else if (button == Qt::RightButton) {
        SetZoom(false);
    }
}

void TFormDruck::MouseWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint imagePosition)
{
    if (modifiers & Qt::ShiftModifier) {
        // Without a chosen width, zooming starts from the size now on screen instead of jumping to
        // the screen's width.
        if (FZoomWidth == 0)
            FZoomWidth = FImage->width();
        // Changes the width in proportion to itself: a usual wheel step of 120 turns 1000 into
        // 1120.
        FZoomWidth += int(qint64(delta) * FZoomWidth / 1000);
        if (FZooming)
            SetZoom(true);
        else
            ZoomAt(imagePosition.x(), imagePosition.y());
    } else if (FZooming) {
        // While zoomed, the wheel scrolls by half its delta, 60 pixels for a step of 120, and Ctrl
        // makes that horizontal.
        QScrollBar *bar = (modifiers & Qt::ControlModifier) ? FScrollBox->horizontalScrollBar()
                                                            : FScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - delta / 2);
    } else if (delta > 0) {
        // Turning pages goes through the bar, whose valueChanged calls ShowPage and whose range
        // stops at the first and last page.
        FScrollBar->setValue(FScrollBar->value() - 1);
    } else {
        FScrollBar->setValue(FScrollBar->value() + 1);
    }
}

void TFormDruck::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // Shift turns a vertical wheel into a horizontal one on some platforms.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The zoom centres on the point of the page under the mouse, so the wheel's position goes into the
    // page picture's coordinates.
    const QPoint onImage = FImage->mapFromGlobal(event->globalPosition().toPoint());
    MouseWheel(event->modifiers(), delta, onImage);
    // Without this, Qt would offer the same turn to the parent widgets, and one over the image
    // would be handled again at the viewport.
    event->accept();
}

// Wheel events and clicks on the image end here, so the scroll area does not also scroll by
// itself. A resize of the viewport only triggers the new fit and is then passed on.
bool TFormDruck::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    if (watched == FImage && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        ImageMouseDown(mouse->button(), mouse->position().toPoint());
        return true;
    }
    if (watched == FScrollBox->viewport() && event->type() == QEvent::Resize)
        FitLayout();
    return QDialog::eventFilter(watched, event);
}
