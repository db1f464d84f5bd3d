/*
 * Draws the start picture in code and shows it above a line with the version. Timeout, key press
 * and click on the picture all end in accept(), which closes the dialog and, through
 * WA_DeleteOnClose, frees it. The picture is a plain label, so the dialog watches its paint and
 * mouse events through an event filter; the first paint starts the timer.
 */
#include "app/main/StartForm.h"

#include "app/main/Main.Form.h"
#include "foundation/base/Versions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// The window is as wide as the picture and 40 pixels higher, 600 against 560, which leaves a white
// strip for the version.
constexpr QSize PictureSize(814, 560);

// The start picture: the product's name on the program's colours.
QPixmap StartPicture()
{
    QPixmap picture(PictureSize);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, PictureSize.height());
    gradient.setColorAt(0, QColor(0, 84, 147));
    gradient.setColorAt(1, QColor(0, 40, 80));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Liberation Sans"), 54, QFont::Bold);
    painter.setFont(font);
    // Cutting 80 pixels off the bottom centres the name at height 240 instead of 280. The smaller
    // line below cuts 120 off the top and is centred at 340, 100 pixels lower.
    painter.drawText(picture.rect().adjusted(0, 0, 0, -80), Qt::AlignCenter, QStringLiteral("Morvellant"));
    font.setPointSize(18);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 120, 0, 0), Qt::AlignCenter,
                     QCoreApplication::translate("StartForm", "Antriebsprüfung und Schließkraftmessung"));
    return picture;
}

} // namespace

TFormStart::TFormStart(QWidget *parent)
    : QDialog(parent, Qt::Tool), FImage(new QLabel(this)), FVersion(new QLabel(this)),
      FTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FormStart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TFormMain::Title());
    setFixedSize(814, 600);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    FImage->setObjectName(QStringLiteral("Image"));
    FImage->setGeometry(QRect(QPoint(0, 0), PictureSize));
    FImage->setPixmap(StartPicture());
    // Mouse and paint events go to the label, not to the dialog, and reach eventFilter only
    // through this.
    FImage->installEventFilter(this);
    FVersion->setObjectName(QStringLiteral("Version"));
    QFont bold = FVersion->font();
    bold.setBold(true);
    FVersion->setFont(bold);
    FVersion->setText(QCoreApplication::translate("StartForm", "Version: ") + GetShortVersionText());
    // The label spans 570 to 594, inside the strip between the picture's end at 560 and the
    // window's end at 600.
    FVersion->setGeometry(8, PictureSize.height() + 10, 400, 24);
    FTimer->setObjectName(QStringLiteral("Timer"));
    FTimer->setSingleShot(true);
    FTimer->setInterval(3000);
    connect(FTimer, &QTimer::timeout, this, &QDialog::accept);
}

void TFormStart::keyPressEvent(QKeyEvent *event)
{
    // The base class is left out on purpose of the rule that any key accepts: QDialog would turn
    // Escape into a rejection.
    event->accept();
    accept();
}

void TFormStart::showEvent(QShowEvent *event)
{
    // QDialog's own handler may place the dialog over its parent, so the centring has to come
    // after it. The frame is centred rather than the contents, in the area that panels leave free.
    QDialog::showEvent(event);
    if (const QScreen *shown = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TFormStart::eventFilter(QObject *watched, QEvent *event)
{
    // Acting on the release and returning true ends the event here, so the label does not handle
    // the click as well.
    if (watched == FImage && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    // The three seconds count from when the picture is first drawn: the program's start keeps the main
    // thread busy for seconds after it made this window, and counted from then the window went before
    // anybody had seen it.
    if (watched == FImage && event->type() == QEvent::Paint && !FTimer->isActive())
        FTimer->start();
    return QDialog::eventFilter(watched, event);
}
