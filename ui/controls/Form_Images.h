#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTableWidget;
class TLabelComboBox;
class TLabelDateTimePicker;
class TLabelEdit;
class TListView;
class TPropList;

// The images form "Bildersammlung": the program's store of pictures and shared image lists, which other
// forms take pictures from and link to by name. One instance, made by the main window before the forms
// that need it. The pictures are drawn by the program.
class TFormImages : public QWidget
{
    Q_OBJECT

public:
    explicit TFormImages(QWidget *parent = nullptr);

    // The picture of that name ("ImageAuf", "ImageZu", "ImageQZ", "ImageNX", "ImageIcon", "Image",
    // "ImageQuestionMark"); nullptr for another name.
    QLabel *Picture(const QString &name) const;
    // The image list of that name ("ImageList", "TreeImages", "ImageNode"); empty for another name. Each
    // icon has its grey picture for the disabled state. Of the 24 node images 13 is "ok", 14 "not ok"
    // and 23 the barcode scanner.
    QList<QIcon> ImageList(const QString &name) const;

private:
    QList<QIcon> m_imageList, m_treeImages, m_imageNode;
};

// The contents of labelled controls as captioned items of a property list; the result is that of
// TPropList::Add (-1 when the value is empty and nothing was added).
qsizetype AddEditProp(TPropList &list, const QString &name, const TLabelEdit &edit);
qsizetype AddComboProp(TPropList &list, const QString &name, const TLabelComboBox &box);
qsizetype AddDateProp(TPropList &list, const QString &name, const TLabelDateTimePicker &picker);
// One group item named name per list-view item with a caption, holding Add(keys[k], column caption k,
// cell k) for each key; the index of the last group appended, -1 when none. The caller passes no more keys
// than the view has columns.
qsizetype AddListViewProps(TPropList &list, const QString &name, const QStringList &keys,
                           const TListView &view);
// Add(keys[i], key text, value text) for each row i of a two-column key/value table; the result of the
// last Add, -1 for an empty table. The caller passes a key for every row.
qsizetype AddValueListProps(TPropList &list, const QStringList &keys, const QTableWidget &editor);
