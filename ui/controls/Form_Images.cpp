/*
 * Draws the program's shared pictures and icon lists in code and hands them out by name; beside
 * that, it copies the contents of input controls into property lists. The constructor builds the
 * whole collection: pictures become child labels found again by object name, icon lists become
 * members. The list helpers turn captions and texts into entries and answer what the last Add or
 * Append returned, or -1 when no row gave an entry.
 */
#include "ui/controls/Form_Images.h"

#include "foundation/base/PropList.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

namespace {

QPixmap Drawn(int width, int height, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(width, height);
    // A new pixmap has undefined content, so it must be cleared before drawing; the parts left
    // unpainted stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

QPixmap Eye(bool open)
{
    return Drawn(17, 17, [open](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        if (open) {
            p.drawEllipse(QRectF(2, 5, 13, 7));
            // The brush is set only after the outline is drawn, so the outer ellipse stays hollow
            // and just the pupil, centred on the same point (8.5, 8.5), is filled.
            p.setBrush(QColor(40, 40, 40));
            p.drawEllipse(QRectF(6.5, 6.5, 4, 4));
        } else {
            // Angles count in sixteenths of a degree, counter-clockwise from three o'clock:
            // starting at 180 degrees and spanning 180 draws the lower half of the ellipse, a
            // closed lid.
            p.drawArc(QRectF(2, 3, 13, 8), 180 * 16, 180 * 16);
        }
    });
}

QPixmap Mark(int size, const QString &text, const QColor &colour)
{
    return Drawn(size, size, [&](QPainter &p) {
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        QFont font;
        // The letter height is six tenths of the disc in whole pixels: 9 for size 16, 19 for size
        // 32, 72 for size 120.
        font.setPixelSize(size * 6 / 10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    });
}

// A hand scanner's barcode: bars of two widths on a white label.
QPixmap Barcode(int size)
{
    return Drawn(size, size, [size](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 2.5, size - 1, size - 5));
        // Smoothing is switched off after the frame so that the narrow bars keep hard edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        int x = 2;
        for (const int bar : {2, 1, 1, 2, 1, 2, 1}) {
            p.fillRect(QRect(x, 4, bar, size - 8), Qt::black);
            // One white pixel follows each bar, so the bars start at 2, 5, 7, 9 and so on.
            x += bar + 1;
        }
    });
}

} // namespace

TFormImages::TFormImages(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormImages"));
    setWindowTitle(QCoreApplication::translate("Form_Images", "Bildersammlung"));
    const QColor brand(218, 59, 1);
    struct TPicture
    {
        const char *name;
        QPixmap pixmap;
    };
    // The names become the labels' object names, and Picture() finds a label by exactly this text;
    // changing one here changes what callers must ask for.
    const TPicture pictures[] = {
        {"ImageAuf", Eye(true)},
        {"ImageZu", Eye(false)},
        {"ImageQZ", Mark(120, QStringLiteral("QZ"), brand)},
        {"ImageNX", Mark(64, QStringLiteral("NX"), QColor(60, 60, 60))},
        {"ImageIcon", Mark(32, QStringLiteral("M"), brand)},
        {"Image", Mark(84, QStringLiteral("M"), brand)},
        {"ImageQuestionMark", Mark(32, QStringLiteral("?"), QColor(0, 100, 200))},
    };
    auto *layout = new QGridLayout(this);
    int column = 0;
    for (const TPicture &picture : pictures) {
        // The label is a child of this widget, which owns it: a pointer from Picture() is good
        // only as long as the collection lives.
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(picture.name));
        label->setPixmap(picture.pixmap);
        layout->addWidget(label, 0, column++);
    }
    // The shared image lists; QIcon makes the grey picture of the disabled state from each.
    const QColor colours[] = {brand, QColor(0, 120, 60), QColor(0, 100, 200), QColor(120, 120, 120)};
    // Both lists get four icons in step: letters A to D and digits 1 to 4, with the same colour at
    // the same index.
    for (int i = 0; i < 4; ++i) {
        m_imageList.append(QIcon(Mark(16, QString(QChar(u'A' + i)), colours[i])));
        m_treeImages.append(QIcon(Mark(16, QString(QChar(u'1' + i)), colours[i])));
    }
    // The node images have their fixed places: 13 "ok", 14 "not ok", 23 the barcode scanner.
    for (int i = 0; i < 24; ++i) {
        switch (i) {
        case 13:
            m_imageNode.append(QIcon(Mark(16, QStringLiteral("\u2713"), QColor(0, 140, 60))));
            break;
        case 14:
            m_imageNode.append(QIcon(Mark(16, QStringLiteral("\u2717"), QColor(200, 30, 30))));
            break;
        case 23:
            m_imageNode.append(QIcon(Barcode(16)));
            break;
        default:
            m_imageNode.append(QIcon(Mark(16, QString(QChar(u'a' + i)), colours[i % 4])));
        }
    }
}

// Only direct children are searched; an unknown name answers nullptr.
QLabel *TFormImages::Picture(const QString &name) const
{
    return findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
}

// Names are compared with their letter case, and an unknown one answers an empty list.
QList<QIcon> TFormImages::ImageList(const QString &name) const
{
    if (name == QLatin1String("ImageList"))
        return m_imageList;
    if (name == QLatin1String("TreeImages"))
        return m_treeImages;
    if (name == QLatin1String("ImageNode"))
        return m_imageNode;
    return {};
}

qsizetype AddEditProp(TPropList &list, const QString &name, const TLabelEdit &edit)
{
    // A control without a label is still added, with an empty caption.
    return list.Add(name, edit.EditLabel() ? edit.EditLabel()->Caption() : QString(), edit.text());
}

qsizetype AddComboProp(TPropList &list, const QString &name, const TLabelComboBox &box)
{
    return list.Add(name, box.EditLabel() ? box.EditLabel()->Caption() : QString(), box.currentText());
}

qsizetype AddDateProp(TPropList &list, const QString &name, const TLabelDateTimePicker &picker)
{
    return list.Add(name, picker.EditLabel() ? picker.EditLabel()->Caption() : QString(), picker.AsString());
}

// Each row becomes a group of its own under the same name, holding one entry per key: the key, the
// column's header text and the cell text. The number of keys decides how many columns are read, so
// further columns are left out.
qsizetype AddListViewProps(TPropList &list, const QString &name, const QStringList &keys,
                           const TListView &view)
{
    qsizetype last = -1;
    for (int row = 0; row < view.topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = view.topLevelItem(row);
        // A row with an empty first column counts as blank and is skipped, whatever its other
        // columns hold.
        if (item->text(0).isEmpty())
            continue;
        auto group = std::make_unique<TPropItem>(name, QString());
        for (int k = 0; k < keys.size(); ++k)
            group->GetList().Add(keys[k], view.headerItem()->text(k), item->text(k));
        last = list.Append(std::move(group));
    }
    return last;
}

// Here the rows are the properties: column 0 gives the caption, column 1 the value, and keys are
// matched by row number.
qsizetype AddValueListProps(TPropList &list, const QStringList &keys, const QTableWidget &editor)
{
    qsizetype last = -1;
    for (int row = 0; row < editor.rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem *item = editor.item(row, column);
            // A table cell that was never filled has no item; it counts as empty text.
            return item ? item->text() : QString();
        };
        // value() answers an empty key when there are more rows than keys: with two keys, the
        // third row is added under an empty one.
        last = list.Add(keys.value(row), text(0), text(1));
    }
    return last;
}
