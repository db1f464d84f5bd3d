/*
 * Exports the rows of an item view or of a control list as CSV, JSON or XML lines. Both sources
 * are first read into one TViewTable by ReadView or ReadControls, so the Render functions work on
 * plain texts and know nothing of models or controls. The public methods pair a reader with a
 * renderer; SaveListAs hands such a pairing as a callback to SaveAs, which asks for the file,
 * calls it with the chosen format and writes the lines. Rendering is finished before the file is
 * written, so an exception from a renderer leaves the target untouched.
 */
#include "ui/mvc/MVC.ViewUtils.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/SaveWhole.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.Controls.Vcl.h"

#include <QAbstractItemView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QXmlStreamWriter>

#include <optional>

namespace {

// The captions and the rows' texts under the view's root.
struct TViewTable
{
    QString Name;
    QStringList Captions;
    // A row may be shorter than Captions: the JSON and XML renderers fetch texts with value(c),
    // which gives an empty text past the end.
    QList<QStringList> Rows;
};

// Takes the direct children of the view's root in model order, as far as the model has loaded
// them; deeper levels are not visited. Columns hidden in the view are included, because the model
// is asked and not the header. Without a model the table carries just the name.
TViewTable ReadView(const QAbstractItemView &view)
{
    TViewTable table;
    table.Name = view.objectName();
    const QAbstractItemModel *model = view.model();
    if (!model)
        return table;
    const QModelIndex root = view.rootIndex();
    const int columns = model->columnCount(root);
    for (int c = 0; c < columns; ++c)
        table.Captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model->rowCount(root); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << model->index(r, c, root).data(Qt::DisplayRole).toString();
        table.Rows << row;
    }
    return table;
}

// The proxies of the row panel's controls, in the panel's order; nothing without a draw handler.
std::optional<TViewTable> ReadControls(const TControlRows &list, const QStringList &captions)
{
    if (!list.OnBeforeDrawItem || !list.Panel)
        return std::nullopt;
    // Built once and reused for all rows: the proxies stay bound to the panel's controls, whose
    // contents change from row to row.
    std::vector<std::unique_ptr<TProxy>> proxies;
    for (QObject *child : list.Panel->children()) {
        // A caption or unit label goes with its control.
        if (!child->isWidgetType() || qobject_cast<TSubLabelBasic *>(child))
            continue;
        if (std::unique_ptr<TProxy> proxy = TLink::BuildProxy(child, TLink::lfNone)) {
            proxy->SetOptions({poNoImageData});
            proxies.push_back(std::move(proxy));
        }
    }
    TViewTable table;
    table.Name = list.Name;
    table.Captions = captions;
    // Every proxy needs a caption, since the JSON and XML renderers walk the captions and would
    // drop further columns. Three proxies with one caption give two empty captions, which become
    // "column" and "column_2" there.
    while (table.Captions.size() < qsizetype(proxies.size()))
        table.Captions << QString();
    for (int r = 0; r < list.Count; ++r) {
        // Must run before the proxies are read: all rows share the same controls, so without it
        // each row would repeat the values the panel held before.
        list.OnBeforeDrawItem(r);
        QStringList row;
        for (const std::unique_ptr<TProxy> &proxy : proxies)
            row << ProxyToText(proxy->Value());
        table.Rows << row;
    }
    return table;
}

// Quotes a field where a reader would otherwise split it: a;"b" becomes "a;""b""", with inner
// quotes doubled. Other fields pass unchanged.
QString CsvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << CsvField(field);
    return quoted.join(u';');
}

// A narrower set than XML permits: ASCII letters, "_", and letters from U+00C0 to U+02FF. The
// letter test matters within that range too, as it holds the signs × and ÷, which may not stand in
// a name.
bool NameStartChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x80 && (c.isLetter() || u == u'_')) || (u >= 0xC0 && u <= 0x2FF && c.isLetter());
}

bool NameChar(QChar c)
{
    const char16_t u = c.unicode();
    return NameStartChar(c) || (u < 0x80 && (c.isDigit() || u == u'-' || u == u'.'));
}

// Distinct keys: a repeated key gets "_2", "_3" ... appended, so that no column hides another.
QStringList UniqueKeys(const QStringList &keys)
{
    QStringList unique;
    QSet<QString> taken;
    for (const QString &key : keys) {
        QString name = key;
        // Each candidate is checked against the names already given, so a suffixed key cannot
        // collide with a real one: "A_2", "A", "A" gives "A_2", "A", "A_3".
        for (int n = 2; taken.contains(name); ++n)
            name = key + u'_' + QString::number(n);
        taken.insert(name);
        unique << name;
    }
    return unique;
}

// A character XML 1.0 allows on its own: tab, line ends, U+0020 to U+FFFD outside the surrogates (a
// pair of them stands for a character beyond, which XML allows too).
bool XmlChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xFFFD && !c.isSurrogate());
}

// A text as an XML value: a character XML cannot carry, not even as a reference (control characters,
// a lone surrogate), stands there visibly as "\uXXXX" instead of vanishing.
QString XmlText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole and the index moves past its second half; tested singly,
        // both halves would fail XmlChar and be written as escapes.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
        } else if (XmlChar(c)) {
            result += c;
        } else {
            result +=
                QStringLiteral("\\u%1").arg(QString::number(c.unicode(), 16).toUpper(), 4, QLatin1Char('0'));
        }
    }
    return result;
}

} // namespace

// "Größe (mm)" becomes "Größe_mm": the blank and the bracket after it share one "_", and the
// trailing one is cut. "2. Wahl" becomes "_2._Wahl", because a digit may not come first. A caption
// of nothing but unusable characters shrinks to "_" and yields the fallback, as an empty one does.
// Different captions can give the same name, so callers that need distinct names must pass the
// results through UniqueKeys.
QString TViewToStrings::XmlName(const QString &caption, const QString &fallback)
{
    QString name;
    for (QChar c : caption) {
        if (NameChar(c))
            name += c;
        else if (!name.endsWith(u'_'))
            name += u'_';
    }
    while (name.size() > 1 && name.endsWith(u'_'))
        name.chop(1);
    if (name.isEmpty() || name == u"_")
        return fallback;
    // Names beginning with "xml" are reserved.
    if (!NameStartChar(name[0]) || name.startsWith(u"xml", Qt::CaseInsensitive))
        name.prepend(u'_');
    return name;
}

namespace {

void RenderCsv(const TViewTable &table, QStringList &strings)
{
    strings << CsvLine(table.Captions);
    for (const QStringList &row : table.Rows)
        strings << CsvLine(row);
}

// Each row an object whose members are the columns by caption; captions alike or missing get keys of
// their own, so that every column is kept.
void RenderJson(const TViewTable &table, QStringList &strings)
{
    QStringList keys;
    for (const QString &caption : table.Captions)
        keys << (caption.isEmpty() ? QStringLiteral("column") : caption);
    // Inserting a key twice into a QJsonObject replaces the first value, hence distinct keys. The
    // object keeps its members sorted by key, so their order in the output is not the column
    // order.
    keys = UniqueKeys(keys);
    QJsonArray rows;
    for (const QStringList &row : table.Rows) {
        QJsonObject item;
        for (int c = 0; c < keys.size(); ++c)
            item.insert(keys[c], row.value(c));
        rows.append(item);
    }
    const QJsonObject root{{table.Name, rows}};
    strings << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QStringList RenderXml(const TViewTable &table)
{
    QStringList names;
    for (const QString &caption : table.Captions)
        names << TViewToStrings::XmlName(caption, QStringLiteral("column"));
    // Has to follow XmlName, which can make captions alike: "A b" and "A/b" both become "A_b", and
    // an element with the same attribute twice is not well-formed.
    names = UniqueKeys(names);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(TViewToStrings::XmlName(table.Name, QStringLiteral("list")));
    writer.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < names.size(); ++c) {
        writer.writeEmptyElement(QStringLiteral("column"));
        writer.writeAttribute(QStringLiteral("name"), names[c]);
        // The original caption is kept here because the attribute name may have lost characters of
        // it.
        writer.writeAttribute(QStringLiteral("caption"), XmlText(table.Captions[c]));
    }
    writer.writeEndElement();
    for (const QStringList &row : table.Rows) {
        writer.writeEmptyElement(QStringLiteral("item"));
        for (int c = 0; c < names.size(); ++c)
            writer.writeAttribute(names[c], XmlText(row.value(c)));
    }
    // Also closes the root element, which is still open at this point.
    writer.writeEndDocument();
    if (writer.hasError())
        throw EConvertError(
            QStringLiteral("Die Liste \"%1\" lässt sich nicht als XML schreiben").arg(table.Name));
    // Splits at the line breaks of the auto-formatting. Line breaks within values do not
    // interfere, since the writer puts them into attributes as character references.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

using TRender = std::function<void(TFileFormat format, QStringList &lines)>;

// Asks for the file and format, renders the lines in that format and writes them.
bool SaveAs(QFileDialog &dialog, const TRender &render)
{
    QString fileName;
    const TFileFormat format = ExecSaveDialogFormats(dialog, {ftCsv, ftJson, ftXml}, fileName);
    // Any other result counts as cancelled, so the callbacks can treat whatever is neither CSV nor
    // JSON as XML.
    if (format != ftCsv && format != ftJson && format != ftXml)
        return false;
    QStringList lines;
    render(format, lines);
    QByteArray bytes("\xEF\xBB\xBF");
    // The renderers deliver lines without an end; each one gets it here, the last included. A line
    // break inside a quoted CSV field stays as it was.
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (const auto error = SaveWhole(fileName, bytes))
        throw EWriteError(
            QStringLiteral("Die Liste kann nicht in \"%1\" gespeichert werden: %2").arg(fileName, *error));
    return true;
}

} // namespace

void TViewToStrings::ListToCSV(const QAbstractItemView &view, QStringList &strings)
{
    RenderCsv(ReadView(view), strings);
}

void TViewToStrings::ListToJson(const QAbstractItemView &view, QStringList &strings)
{
    RenderJson(ReadView(view), strings);
}

void TViewToStrings::ListToXML(const QAbstractItemView &view, QStringList &strings)
{
    // Rendered completely before anything is appended, so strings is unchanged when RenderXml
    // throws.
    strings << RenderXml(ReadView(view));
}

void TViewToStrings::ListToCSV(const TControlRows &list, const QStringList &captions, QStringList &strings)
{
    if (const std::optional<TViewTable> table = ReadControls(list, captions))
        RenderCsv(*table, strings);
}

void TViewToStrings::ListToJson(const TControlRows &list, const QStringList &captions, QStringList &strings)
{
    if (const std::optional<TViewTable> table = ReadControls(list, captions))
        RenderJson(*table, strings);
}

void TViewToStrings::ListToXML(const TControlRows &list, const QStringList &captions, QStringList &strings)
{
    if (const std::optional<TViewTable> table = ReadControls(list, captions))
        strings = RenderXml(*table);
}

bool TViewToStrings::SaveListAs(const QAbstractItemView &view, QFileDialog &dialog)
{
    // Capturing by reference is sufficient, as SaveAs calls the function before it returns and
    // does not keep it.
    return SaveAs(dialog, [&view](TFileFormat format, QStringList &lines) {
        if (format == ftCsv)
            ListToCSV(view, lines);
        else if (format == ftJson)
            ListToJson(view, lines);
        else
            ListToXML(view, lines);
    });
}

bool TViewToStrings::SaveListAs(const TControlRows &list, const QStringList &captions, QFileDialog &dialog)
{
    return SaveAs(dialog, [&list, &captions](TFileFormat format, QStringList &lines) {
        if (format == ftCsv)
            ListToCSV(list, captions, lines);
        else if (format == ftJson)
            ListToJson(list, captions, lines);
        else
            ListToXML(list, captions, lines);
    });
}
