#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QFileDialog;
class QWidget;

// What the exports need of a control list (a list whose rows are drawn from one panel of controls): its
// name, its number of rows, the panel, and the handler that fills the panel's controls with a row's
// values before the row is drawn.
struct TControlRows
{
    QString Name;
    int Count = 0;
    QWidget *Panel = nullptr;
    std::function<void(int row)> OnBeforeDrawItem;
};

// What a list view shows, as CSV, JSON or XML text: the column captions of the model's horizontal
// header and the display texts of the rows under the view's root. A row without a value for a column
// gives an empty text there.
class TViewToStrings
{
public:
    // A caption line, then one line per row; fields separated by ";" and quoted where they hold the
    // separator, quotes or line ends.
    static void ListToCSV(const QAbstractItemView &view, QStringList &strings);
    // One compact line: {"<view name>": [{"<caption>": "<text>", ...}, ...]}. Every column has a member:
    // an empty caption is keyed "column", a repeated key gets "_2", "_3" ... appended.
    static void ListToJson(const QAbstractItemView &view, QStringList &strings);
    // The view's name as root element, a "columns" element that keeps each caption beside the name
    // that stands for it, then one empty "item" element per row with the columns as attributes. A
    // character that XML cannot carry (a control character other than tab and line ends, a lone
    // surrogate) is written as "\uXXXX". EConvertError when the writer fails.
    static void ListToXML(const QAbstractItemView &view, QStringList &strings);
    // Asks for a file as CSV, JSON or XML and writes the rows there in UTF-8 with byte-order mark and
    // CR LF line ends; false when the user cancelled. EWriteError when the file cannot be written.
    static bool SaveListAs(const QAbstractItemView &view, QFileDialog &dialog);

    // The same of a control list: captions names the columns, one per control of the row panel that
    // has a proxy, in the panel's order (labels attached to a control belong to it and are no column).
    // Each row's texts are the values of those proxies (pictures as "<Image>") after OnBeforeDrawItem
    // filled the panel. Without OnBeforeDrawItem nothing is rendered: strings stay as they were and a
    // saved file holds only the byte-order mark. The XML replaces what strings held.
    static void ListToCSV(const TControlRows &list, const QStringList &captions, QStringList &strings);
    static void ListToJson(const TControlRows &list, const QStringList &captions, QStringList &strings);
    static void ListToXML(const TControlRows &list, const QStringList &captions, QStringList &strings);
    static bool SaveListAs(const TControlRows &list, const QStringList &captions, QFileDialog &dialog);

    // A well-formed XML name for a caption: letters, digits, "_", "-" and "." kept, runs of other
    // characters as one "_"; "_" in front of what may not start a name; fallback for nothing left.
    static QString XmlName(const QString &caption, const QString &fallback);
};
