/*
 * Shows a picture in a small frameless tool window where the user can load, save or clear it, and
 * tells the owner through EndDialog whether it changed. The undecoded bytes in m_bytes are the
 * actual data and the pixmap is only their display; ShowBytes fills both and ClearPicture empties
 * both. SetImageData and SetFileName begin an edit with m_changed false, while loading and
 * clearing by the user set it. When the window loses activation it closes, unless m_noKill is set;
 * closing merely hides it, and hiding emits EndDialog.
 */
#include "ui/controls/Edit.Image.h"

#include "foundation/base/SaveWhole.h"
#include "ui/controls/Imaging.Tiff.h"
#include "ui/controls/Rich.Frame.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int TitleHeight = 26;
constexpr int MinimumHeight = 70;
constexpr int MinimumWidth = 120;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Edit.Image", text);
}

// The title-bar icons, 16 x 16, dark for light backgrounds and white for dark ones.
QPixmap DrawIcon(const QString &name, const QColor &colour)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be filled before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    if (name == QLatin1String("Clear")) {
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    } else if (name == QLatin1String("Save")) {
        p.drawRect(QRectF(3, 3, 10, 10));
        p.fillRect(QRectF(5, 3, 6, 4), colour);
    } else {
        p.drawPolyline(QPolygonF({QPointF(2, 13), QPointF(2, 4), QPointF(6, 4), QPointF(7, 6), QPointF(13, 6),
                                  QPointF(13, 13), QPointF(2, 13)}));
    }
    return pixmap;
}

QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    // Both arguments go into one arg call, so a "%2" within the file name is not taken for the
    // place of the error text.
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureError(
            Tr("Die Bilddatei \"%1\" kann nicht geöffnet werden: %2").arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace

// Without a frame the system draws no title bar, so the window builds its own from a panel, a
// caption and tool buttons.
TEditPicture::TEditPicture(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("EditPicture"));
    setWindowTitle(Tr("Bild"));
    setToolTip(Tr("Bild wählen"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("TitleBarPanel"));
    m_titleBar->setFixedHeight(TitleHeight);
    // A child widget does not paint its palette background by itself; without this the colours set
    // by PaintTitleBar would not show.
    m_titleBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(6, 0, 2, 0);
    bar->setSpacing(0);
    m_titleCaption = new QLabel(windowTitle(), m_titleBar);
    // The stretch gives the caption all spare width, which pushes the buttons added later to the
    // right edge.
    bar->addWidget(m_titleCaption, 1);
    layout->addWidget(m_titleBar);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setToolTip(Tr("geladenes Bild"));
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_image, 1);

    const auto action = [this](const char *name, const char *caption, const char *hint, QKeySequence keys) {
        auto *a = new QAction(Tr(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(Tr(hint));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // The window itself must own the action in its list, otherwise the shortcut would depend
        // on the menu alone.
        addAction(a);
        return a;
    };
    m_actionLoad =
        action("ActionLoad", "Bild laden", "Bild Datei öffnen", QKeySequence(Qt::CTRL | Qt::Key_O));
    m_actionSave =
        action("ActionSave", "Bild speichern", "Bild Speichern unter", QKeySequence(Qt::CTRL | Qt::Key_S));
    m_actionClear = action("ActionClear", "Bild löschen", "Bild in Datenbank löschen",
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(m_actionLoad, &QAction::triggered, this, [this] { ActionLoadExecute(); });
    connect(m_actionSave, &QAction::triggered, this, [this] { ActionSaveExecute(); });
    connect(m_actionClear, &QAction::triggered, this, [this] { ActionClearExecute(); });
    // Buttons are appended to the layout, so the order of these calls is their order from left to
    // right.
    AddTitleButton(QStringLiteral("Clear"), Tr("Bild löschen"), m_actionClear);
    AddTitleButton(QStringLiteral("Save"), Tr("Bild speichern"), m_actionSave);
    AddTitleButton(QStringLiteral("Open"), Tr("Bild laden"), m_actionLoad);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    menu->addAction(m_actionLoad);
    menu->addAction(m_actionSave);
    menu->addAction(m_actionClear);
    m_image->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_image, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(m_image->mapToGlobal(at)); });

    m_openDialog = new QFileDialog(this);
    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_saveDialog = new QFileDialog(this);
    m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    for (QFileDialog *dialog : {m_openDialog, m_saveDialog})
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    PaintTitleBar(true);
    // There is no picture yet, so this gives the window its minimum size.
    FitWindow();
}

QToolButton *TEditPicture::AddTitleButton(const QString &icon, const QString &hint, QAction *action)
{
    auto *button = new QToolButton(m_titleBar);
    // The icon called "Open" belongs to the button named "ButtonLoad"; the other buttons take the
    // name of their icon.
    button->setObjectName(QStringLiteral("Button") +
                          (icon == QLatin1String("Open") ? QStringLiteral("Load") : icon));
    button->setFixedSize(18, TitleHeight - 4);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // eventFilter reads this property back to know which icon to draw.
    button->setProperty("Icon", icon);
    button->installEventFilter(this);
    // Going through the action gives button, menu and shortcut one path, and a disabled action
    // ignores the click.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    m_titleBar->layout()->addWidget(button);
    return button;
}

QString TEditPicture::IconName(const QString &name, bool active)
{
    // A dark title colour asks for the white icon: at a luminance of 100 "Save" becomes "Save_W",
    // at 130 it stays "Save".
    const int luminance = ColorLuminance(active ? TitleColor() : InactiveTitleColor());
    return luminance < 130 ? name + QStringLiteral("_W") : name;
}

bool TEditPicture::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (button && event->type() == QEvent::Paint) {
        const bool active = isActiveWindow();
        const QColor base = active ? TitleColor() : InactiveTitleColor();
        QColor fill = base;
        // Pressed is tested before hovered, because a pressed button normally has the mouse over
        // it too.
        if (button->isEnabled() && button->isDown())
            fill = QColor(113, 32, 0);
        else if (button->isEnabled() && button->underMouse())
            fill = QColor(177, 49, 0);
        QPainter painter(button);
        painter.fillRect(button->rect().adjusted(0, 2, 0, -2), fill);
        const QString name = IconName(button->property("Icon").toString(), active);
        // The part before the underscore selects the shape and the suffix the colour, so "Save_W"
        // is drawn as "Save" in white.
        const QPixmap icon =
            DrawIcon(name.section(u'_', 0, 0),
                     name.endsWith(QLatin1String("_W")) ? QColor(Qt::white) : QColor(1, 1, 1));
        painter.setOpacity(button->isEnabled() ? 1.0 : 0.4);
        // Buttons are 18 x 22 pixels, so the 16 x 16 icon lands at (1, 3) with equal space on
        // opposite sides.
        painter.drawPixmap(1, 3 + (button->height() - 22) / 2, icon);
        // The event ends here, so QToolButton does not paint its own look over this one.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TEditPicture::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Losing the focus ends the edit, unless a file dialog or a load is under way; coming back ends that.
    if (isActiveWindow())
        m_noKill = false;
    else if (!m_noKill && isVisible())
        close();
    PaintTitleBar(isActiveWindow());
}

void TEditPicture::PaintTitleBar(bool active)
{
    QPalette palette = m_titleBar->palette();
    palette.setColor(QPalette::Window, active ? TitleColor() : InactiveTitleColor());
    palette.setColor(QPalette::WindowText, active ? QColor(Qt::white) : QColor(1, 1, 1));
    m_titleBar->setPalette(palette);
}

void TEditPicture::SetCaption(const QString &value, TGender gender)
{
    setWindowTitle(value);
    setToolTip(value);
    m_titleCaption->setText(value);
    // The German adjective follows the gender of the caption, with neuter for anything but genMAL
    // and genFEM: a neuter "Logo" gives "aktuelles Logo".
    const char *current = gender == genMAL   ? "aktueller %1"
                          : gender == genFEM ? "aktuelle %1"
                                             : "aktuelles %1";
    m_image->setToolTip(Tr(current).arg(value));
    m_actionLoad->setText(Tr("%1 laden").arg(value));
    m_actionSave->setText(Tr("%1 speichern").arg(value));
    m_actionClear->setText(Tr("%1 löschen").arg(value));
    m_actionLoad->setToolTip(Tr("%1 aus Datei laden").arg(value));
    m_actionSave->setToolTip(Tr("%1 in Datei speichern").arg(value));
    m_actionClear->setToolTip(Tr("%1 in Datenbank löschen").arg(value));
    // Of the 120 extra pixels, three buttons of 18 and the margins of 6 and 2 use 62; the rest is
    // air beside the caption. FitWindow takes this minimum into account at its next call.
    setMinimumWidth(QFontMetrics(m_titleBar->font()).horizontalAdvance(value) + 120);
}

QVariant TEditPicture::ImageData() const
{
    // No picture is reported as a null value, which SetImageData in turn accepts as no picture.
    return m_bytes.isEmpty() ? QVariant() : QVariant(m_bytes);
}

void TEditPicture::SetImageData(const QVariant &value)
{
    if (value.isNull() || value.typeId() != QMetaType::QByteArray || value.toByteArray().isEmpty())
        ClearPicture();
    else
        ShowBytes(value.toByteArray());
    FitWindow();
    m_changed = false;
}

void TEditPicture::SetFileName(const QString &value)
{
    m_fileName = value;
    m_changed = false;
    // Cleared before reading, so a file that cannot be read leaves an empty window and not the
    // previous picture.
    ClearPicture();
    FitWindow();
    // Keeps the window open if it loses activation during the load. After an empty name or an
    // exception the flag stays set until the window is activated again.
    m_noKill = true;
    if (value.isEmpty())
        return;
    ShowBytes(ReadFile(value));
    m_noKill = false;
    FitWindow();
}

void TEditPicture::ShowBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // TIFF is told by its first bytes, whatever the plug-ins guess.
    if (CanLoadTiff(buffer))
        reader.setFormat("tiff");
    // Must be asked before read, since the reader no longer reports a format once the image has
    // been read.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        throw EPictureError(Tr("Das Bild kann nicht gelesen werden: %1").arg(reader.errorString()));
    // Members change only after decoding succeeded, so an exception leaves the picture shown so
    // far intact. The bytes are kept as they came, not encoded again, and saving writes just
    // these.
    m_bytes = bytes;
    m_format = format;
    m_image->setPixmap(QPixmap::fromImage(image));
}

void TEditPicture::ClearPicture()
{
    m_bytes.clear();
    m_format.clear();
    m_image->clear();
}

void TEditPicture::LoadFromFile(const QString &fileName)
{
    ShowBytes(ReadFile(fileName));
}

void TEditPicture::FitWindow()
{
    if (!HasPicture()) {
        setGeometry(QRect(m_position, minimumSize()));
        return;
    }
    const QSize picture = m_image->pixmap().size();
    // A picture of 300 x 200 asks for a window of 300 x 226, the title bar included.
    QSize size(std::max(picture.width(), minimumWidth()),
               std::max(picture.height() + TitleHeight, minimumHeight()));
    // No screen is found when the position lies outside all of them; the primary one then serves.
    const QScreen *screen = QGuiApplication::screenAt(m_position);
    const QRect monitor = (screen ? screen : QGuiApplication::primaryScreen())->geometry();
    // Starts from the wished position each time, not from the present one, so a smaller picture
    // brings a shifted window back.
    QPoint topLeft = m_position;
    // Horizontally: at the position, else moved left to stay 50 pixels from the edge, else 50 pixels in
    // from the left edge and narrowed by 100; vertically the same.
    if (size.width() + m_position.x() + 50 >= monitor.right() + 1) {
        if (size.width() + 100 < monitor.width()) {
            // QRect::right is the last pixel inside, hence the + 1. On a monitor from 0 to 1919, a
            // width of 300 at x = 1700 needs 2050 pixels, so the window moves to 1920 - 300 - 50 =
            // 1570.
            topLeft.setX(monitor.right() + 1 - size.width() - 50);
        } else {
            // On the same monitor a width of 2000 does not fit even when moved: x becomes 50 and
            // the width 1820.
            topLeft.setX(monitor.left() + 50);
            size.setWidth(monitor.width() - 100);
        }
    }
    if (size.height() + m_position.y() + 50 >= monitor.bottom() + 1) {
        if (size.height() + 100 < monitor.height()) {
            topLeft.setY(monitor.bottom() + 1 - size.height() - 50);
        } else {
            topLeft.setY(monitor.top() + 50);
            size.setHeight(monitor.height() - 100);
        }
    }
    setGeometry(QRect(topLeft, size));
}

void TEditPicture::ActionLoadExecute()
{
    // The dialog takes the activation away, which would otherwise close this window; changeEvent
    // clears the flag when the window is active again.
    m_noKill = true;
    // A cancelled dialog changes nothing: the file name stays what it was.
    QString chosen = m_fileName;
    if (!ExecOpenGraphic(*m_openDialog, chosen))
        return;
    m_fileName = chosen;
    LoadFromFile(chosen);
    FitWindow();
    // Reached only after a successful load; a cancelled dialog or an exception leaves the flag as
    // it was.
    m_changed = true;
}

void TEditPicture::ActionSaveExecute()
{
    m_noKill = true;
    if (!HasPicture())
        return;
    QString chosen = m_fileName;
    if (!ExecSaveGraphic(*m_saveDialog, m_format, chosen))
        return;
    m_fileName = chosen;
    // A returned value is the error text and none means success. m_changed is left alone, as
    // saving to a file does not alter the picture.
    if (const auto error = SaveWhole(chosen, m_bytes))
        throw EPictureError(Tr("Das Bild kann nicht in \"%1\" gespeichert werden: %2").arg(chosen, *error));
}

void TEditPicture::ActionClearExecute()
{
    // The name is the preset of both file dialogs, so the next one starts without the name of the
    // removed picture.
    m_fileName.clear();
    ClearPicture();
    FitWindow();
    m_changed = true;
}

void TEditPicture::closeEvent(QCloseEvent *event)
{
    // Refusing the close keeps the window object for the next edit; the hide below still ends this
    // one through hideEvent.
    event->ignore();
    hide();
}

void TEditPicture::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Sent however the window came to be hidden. The flag is not reset here but when the next
    // picture is set.
    emit EndDialog(m_changed);
}
