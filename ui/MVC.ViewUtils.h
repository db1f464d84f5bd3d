#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QFileDialog;

// What a list view shows, as CSV, JSON or XML text: the column captions of the model's horizontal
// header and the display texts of the rows under the view's root. A row without a value for a column
// gives an empty text there.
class TViewToStrings
{
public:
    // A caption line, then one line per row; fields separated by ";" and quoted where they hold the
    // separator, quotes or line ends.
    static void ListToCSV(const QAbstractItemView &view, QStringList &strings);
    // One compact line: {"<view name>": [{"<caption>": "<text>", ...}, ...]}.
    static void ListToJson(const QAbstractItemView &view, QStringList &strings);
    // The view's name as root element, a "columns" element that keeps each caption beside the name
    // that stands for it, then one empty "item" element per row with the columns as attributes.
    static void ListToXML(const QAbstractItemView &view, QStringList &strings);
    // Asks for a file as CSV, JSON or XML and writes the rows there in UTF-8 with byte-order mark and
    // CR LF line ends; false when the user cancelled. EWriteError when the file cannot be written.
    static bool SaveListAs(const QAbstractItemView &view, QFileDialog &dialog);

    // A well-formed XML name for a caption: letters, digits, "_", "-" and "." kept, runs of other
    // characters as one "_"; "_" in front of what may not start a name; fallback for nothing left.
    static QString XmlName(const QString &caption, const QString &fallback);
};
