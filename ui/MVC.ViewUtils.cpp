/*
 * Turns what a view shows into CSV, JSON or XML lines and saves them to a file the user picks.
 * ReadView first copies the captions and display texts into a TViewTable, and the three writers
 * work from that copy alone. They append to the caller's list without clearing it. SaveListAs
 * chooses the writer by the format the dialog returns, then encodes and writes the lines itself.
 */
#include "ui/MVC.ViewUtils.h"

#include "foundation/base/Exceptions.h"
#include "ui/Dialogs.FileDialogs.h"

#include <QAbstractItemView>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QXmlStreamWriter>

namespace {

// The captions and the rows' texts under the view's root.
struct TViewTable
{
    QString Name;
    QStringList Captions;
    QList<QStringList> Rows;
};

TViewTable ReadView(const QAbstractItemView &view)
{
    TViewTable table;
    table.Name = view.objectName();
    const QAbstractItemModel *model = view.model();
    // Without a model the table has only its name: CSV then gives one empty line and JSON an empty
    // array.
    if (!model)
        return table;
    const QModelIndex root = view.rootIndex();
    // Read once for captions and rows alike, so every row has as many texts as there are captions
    // and the writers can index a row by caption position.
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

QString CsvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, which must stay single: a;"b"
    // becomes "a;""b""".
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

bool NameStartChar(QChar c)
{
    const char16_t u = c.unicode();
    // Beyond ASCII only letters from U+00C0 to U+02FF pass: "Ä" may start a name, while the
    // multiplication sign U+00D7 lies in the range but is no letter.
    return (u < 0x80 && (c.isLetter() || u == u'_')) || (u >= 0xC0 && u <= 0x2FF && c.isLetter());
}

bool NameChar(QChar c)
{
    const char16_t u = c.unicode();
    return NameStartChar(c) || (u < 0x80 && (c.isDigit() || u == u'-' || u == u'.'));
}

// Distinct names: a repeated name gets "_2", "_3" ... appended.
QStringList UniqueNames(const QStringList &captions)
{
    QStringList names;
    QSet<QString> taken;
    for (int i = 0; i < captions.size(); ++i) {
        const QString base = TViewToStrings::XmlName(captions[i], QStringLiteral("column"));
        QString name = base;
        // Each candidate is checked against all names given so far, including those that already
        // end in a number: "Name", "Name", "Name_2" become "Name", "Name_2", "Name_2_2".
        for (int n = 2; taken.contains(name); ++n)
            name = base + u'_' + QString::number(n);
        taken.insert(name);
        names << name;
    }
    return names;
}

} // namespace

QString TViewToStrings::XmlName(const QString &caption, const QString &fallback)
{
    QString name;
    for (QChar c : caption) {
        // A replaced character adds "_" only if the name does not already end in one: "Preis
        // (EUR)" gives "Preis_EUR_", and the loop below trims it to "Preis_EUR".
        if (NameChar(c))
            name += c;
        else if (!name.endsWith(u'_'))
            name += u'_';
    }
    // The size test leaves a lone "_" standing, which the next check treats as nothing left.
    while (name.size() > 1 && name.endsWith(u'_'))
        name.chop(1);
    if (name.isEmpty() || name == u"_")
        return fallback;
    // Names beginning with "xml" are reserved.
    if (!NameStartChar(name[0]) || name.startsWith(u"xml", Qt::CaseInsensitive))
        name.prepend(u'_');
    return name;
}

void TViewToStrings::ListToCSV(const QAbstractItemView &view, QStringList &strings)
{
    const TViewTable table = ReadView(view);
    strings << CsvLine(table.Captions);
    for (const QStringList &row : table.Rows)
        strings << CsvLine(row);
}

void TViewToStrings::ListToJson(const QAbstractItemView &view, QStringList &strings)
{
    const TViewTable table = ReadView(view);
    QJsonArray rows;
    for (const QStringList &row : table.Rows) {
        QJsonObject item;
        for (int c = 0; c < table.Captions.size(); ++c)
            item.insert(table.Captions[c], row[c]);
        rows.append(item);
    }
    const QJsonObject root{{table.Name, rows}};
    strings << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void TViewToStrings::ListToXML(const QAbstractItemView &view, QStringList &strings)
{
    const TViewTable table = ReadView(view);
    // Attribute names must be distinct within one element, so repeated captions need the numbering
    // that plain XmlName does not give.
    const QStringList names = UniqueNames(table.Captions);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(XmlName(table.Name, QStringLiteral("list")));
    writer.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < names.size(); ++c) {
        writer.writeEmptyElement(QStringLiteral("column"));
        writer.writeAttribute(QStringLiteral("name"), names[c]);
        writer.writeAttribute(QStringLiteral("caption"), table.Captions[c]);
    }
    writer.writeEndElement();
    for (const QStringList &row : table.Rows) {
        writer.writeEmptyElement(QStringLiteral("item"));
        for (int c = 0; c < names.size(); ++c)
            writer.writeAttribute(names[c], row[c]);
    }
    writer.writeEndDocument();
    // The writer's text is split because SaveListAs adds its own line end to each line.
    strings << text.split(u'\n', Qt::SkipEmptyParts);
}

bool TViewToStrings::SaveListAs(const QAbstractItemView &view, QFileDialog &dialog)
{
    QString fileName;
    const TFileFormat format = ExecSaveDialogFormats(dialog, {ftCsv, ftJson, ftXml}, fileName);
    QStringList lines;
    switch (format) {
    case ftCsv:
        ListToCSV(view, lines);
        break;
    case ftJson:
        ListToJson(view, lines);
        break;
    case ftXml:
        ListToXML(view, lines);
        break;
    // A cancelled dialog ends here, before any file is opened or truncated.
    default:
        return false;
    }
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    QFile file(fileName);
    // A short write counts as a failure just like a failed open, and both report the file's own
    // error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Die Liste kann nicht in \"%1\" gespeichert werden: %2")
                              .arg(fileName, file.errorString()));
    return true;
}
