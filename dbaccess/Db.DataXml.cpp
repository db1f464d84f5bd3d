/*
 * Writes the example rows of a schema's tables as XML attributes and reads such a document back
 * one row at a time. For writing, a traversal drives TVisitSchemaDataToXml, whose methods open an
 * element through the shared converter and then enter its attributes. For reading, the file and
 * memory entry points both end in Read, which connects one TDataContent to the SAX reader as
 * content and error handler. That handler follows the element depth, collects the values of a row
 * and hands the finished row to an ITableDataRows; TExampleRows turns it into schema items. Faults
 * leave as ESchema in the middle of the stream, so whatever was handed on before them stays with
 * the receiver.
 */
#include "dbaccess/Db.DataXml.h"

#include "foundation/xml/SaxReader.h"
#include "schema/Schema.XmlHandler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <utility>
#include <vector>

namespace {

// Shared by writer and reader, so that both sides name the attribute alike.
const QString ValueAttribute = QStringLiteral("Value");
constexpr int Base64LineLength = 76;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Db.DataXml", text);
}

// Decides on both sides whether a value is Base64. A type added here changes the writing and the
// reading together; if the two differed, encoded text would come back as the value itself.
bool IsBytes(TFieldType type)
{
    return type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic ||
           type == ftTypedBinary;
}

// A type that is in none of these groups, and is not ftBoolean, is read as plain text by
// FieldValue.
bool IsWholeNumber(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
        return true;
    default:
        return false;
    }
}

bool IsRealNumber(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd || type == ftExtended ||
           type == ftSingle;
}

bool IsTime(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

} // namespace

// Cuts the encoded text into pieces of 76 characters. 100 bytes give 136 characters, hence one
// line of 76, a separator and one line of 60. Empty input gives an empty string.
QString Base64Lines(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QString lines;
    lines.reserve(text.size() + text.size() / Base64LineLength * 2);
    for (qsizetype start = 0; start < text.size(); start += Base64LineLength) {
        // The separator goes before each line but the first, so the text never ends in one: 57
        // bytes make exactly 76 characters and a single line.
        if (start > 0)
            lines += QLatin1StringView("\r\n");
        lines += QLatin1StringView(text.constData() + start,
                                   std::min<qsizetype>(Base64LineLength, text.size() - start));
    }
    return lines;
}

// TVisitSchemaData ---------------------------------------------------------------------------------

TVisitSchemaData::TVisitSchemaData(TSchemaXml &schemaXml) : FSchemaXml(schemaXml)
{
    // Set in the base constructor, so that a derived visitor walks with these options without
    // setting them itself.
    Options = {NoVisitLUTs,    NoVisitFieldDefs, NoVisitRecords, NoVisitViews,
               NoVisitClasses, NoVisitLookups,   NoVisitObjects, NoVisitProps};
}

// TVisitSchemaDataToXml ----------------------------------------------------------------------------

TVisitSchemaDataToXml::TVisitSchemaDataToXml(TSchemaToXml &schemaToXml) : TVisitSchemaData(schemaToXml)
{}

TXmlWriter &TVisitSchemaDataToXml::Writer() const
{
    // The cast is not checked at run time. It relies on the converter's handler being a
    // TXmlWriter, which is why the constructor takes a TSchemaToXml and not just any TSchemaXml.
    return static_cast<TXmlWriter &>(FSchemaXml.Handler());
}

void TVisitSchemaDataToXml::Visit(TSchema &schema)
{
    // The element has to be open before its attributes are entered. Version is the number that the
    // reader compares with its own schema; Date is not looked at when reading.
    FSchemaXml.OpenSchema(schema.Name());
    Writer().Enter(QStringLiteral("Version"), schema.Version);
    Writer().Enter(QStringLiteral("Date"), schema.DesignDate);
}

// Tables and rows are opened even when they stay empty: the writer drops them when they are finished.
void TVisitSchemaDataToXml::Visit(TSchemaTable &table)
{
    FSchemaXml.OpenShort(table);
}

void TVisitSchemaDataToXml::Visit(TSchemaExample &example)
{
    FSchemaXml.OpenShort(example);
}

void TVisitSchemaDataToXml::Visit(TSchemaValue &value)
{
    // A value without a field has no type to go by and is written as its variant stands. A null
    // byte value becomes an empty text, which the reader takes for null again.
    FSchemaXml.OpenShort(value);
    if (value.Field && IsBytes(value.Field->FieldType))
        Writer().Enter(ValueAttribute, Base64Lines(value.Value.toByteArray()));
    else
        Writer().Enter(ValueAttribute, value.Value);
}

// TVisitSchemaDataFromXml --------------------------------------------------------------------------

namespace {

// The value of an attribute text as the field's type has it.
QVariant FieldValue(const QString &text, const TSchemaField &field)
{
    const TFieldType type = field.FieldType;
    bool ok = true;
    QVariant value;
    if (IsBytes(type)) {
        // Decoding skips characters outside the Base64 alphabet, so the line breaks put in by
        // Base64Lines do no harm. This branch leaves ok true.
        value = QByteArray::fromBase64(text.toLatin1());
    } else if (IsWholeNumber(type)) {
        // Whole numbers of every width are held as 64-bit values. Text such as "12a" clears ok and
        // ends in the ESchema below.
        value = text.trimmed().toLongLong(&ok);
    } else if (IsRealNumber(type)) {
        value = text.trimmed().toDouble(&ok);
    } else if (type == ftBoolean) {
        const QString trimmed = text.trimmed();
        // Only the first character counts, in either case: "true" and "1" give true, "0" and
        // "Nein" give false. Other text is false as well and raises no error.
        value = !trimmed.isEmpty() && QStringLiteral("1JTWY").contains(trimmed.at(0).toUpper());
    } else if (IsTime(type)) {
        const QDateTime time = SchemaDateTimeFromText(text);
        ok = time.isValid();
        value = time;
    } else {
        value = text;
    }
    if (!ok)
        throw ESchema(Tr("Der Wert \"%1\" passt nicht zum Typ des Feldes %2").arg(text, field.FullName()));
    return value;
}

// The document's elements by depth: 1 the root, 2 a table, 3 a row, 4 a value. What lies deeper, and
// everything inside an element that names no table to read, is passed over.
class TDataContent : public TVBSAXContentHandler, public TVBSAXErrorHandler
{
public:
    // Serves one document only: the depth and the pass-over mark start at 0 here and are not reset
    // for a second parse.
    TDataContent(TSchema &schema, ITableDataRows &rows, const QString &document)
        : FSchema(schema), FRows(rows), FDocument(document)
    {}

    void startElement(const QString &qName, const TSAXAttributes &attributes) override
    {
        // Counted before the pass-over test, so that elements inside passed-over content still
        // balance the decrement in endElement.
        ++FDepth;
        if (FPassOver)
            return;
        switch (FDepth) {
        case 1:
            OpenSchema(qName, attributes);
            break;
        case 2:
            OpenTable(qName, attributes);
            break;
        case 3:
            OpenRow(qName);
            break;
        case 4:
            ReadValue(qName, attributes);
            break;
        default:
            break;
        }
    }

    void endElement(const QString &) override
    {
        // The mark is lifted only by the end tag at the depth where it was set. With a table
        // passed over at depth 2, the ends of its rows at depth 3 neither lift it nor close a row.
        if (FPassOver == FDepth)
            FPassOver = 0;
        else if (FDepth == 3 && !FPassOver)
            CloseRow();
        --FDepth;
    }

    // Values stand in attributes, so text between the tags, such as indentation, is ignored.
    void characters(const QString &) override {}
    void utf8Characters(QByteArrayView) override {}

    // Ordinary errors end the reading just as fatal ones do; there is no recovery.
    void error(const TSAXParseError &fault) override { Fail(fault); }
    void fatalError(const TSAXParseError &fault) override { Fail(fault); }

private:
    void OpenSchema(const QString &qName, const TSAXAttributes &attributes)
    {
        if (qName != FSchemaTag)
            throw ESchema(
                Tr("Das Dokument enthält keine Tabellendaten: sein Wurzelelement ist nicht \"Schema\""));
        const QString text = Attribute(attributes, QStringLiteral("Version"));
        bool ok = true;
        // A missing or empty Version counts as 0 and so fits only a schema whose version is 0.
        // Text that is no number is reported separately from a version conflict.
        const int version = text.isEmpty() ? 0 : text.trimmed().toInt(&ok);
        if (!ok)
            throw ESchema(Tr("\"%1\" ist für Version keine gültige ganze Zahl").arg(text));
        if (version != FSchema.Version)
            throw ESchema(Tr("Versionskonflikt: Version %1 erwartet, %2 vorgefunden")
                              .arg(FSchema.Version)
                              .arg(version));
    }

    void OpenTable(const QString &qName, const TSAXAttributes &attributes)
    {
        const QString name = Attribute(attributes, QStringLiteral("Name"));
        // Another tag is not even looked up by name. A null FTable always sets the pass-over mark,
        // so the row and value methods can use FTable without a test.
        FTable = qName == FTableTag ? FSchema.Tables().Find(name) : nullptr;
        if (!FTable) {
            // Marked before the receiver is told: if Passed returns, the content is skipped; if it
            // raises, the reading ends there.
            FPassOver = FDepth;
            FRows.Passed(qName, name);
            return;
        }
        // The remembered fields belong to the table before and must go, or an equal name at the
        // same place would yield that table's field.
        FFields.clear();
        FRow = 0;
        FRows.Table(*FTable);
    }

    void OpenRow(const QString &qName)
    {
        if (qName != FExampleTag)
            throw ESchema(Tr("Die Tabelle \"%1\" enthält das Element \"%2\" statt \"%3\"")
                              .arg(FTable->Name(), qName, FExampleTag));
        ++FRow;
        FValue = 0;
        // Clearing keeps the vector's storage for the next row. It also means that a receiver must
        // copy the values it wants to keep after Row returns.
        FValues.clear();
    }

    void ReadValue(const QString &qName, const TSAXAttributes &attributes)
    {
        if (qName != FValueTag) {
            // A row that begins with another element has no values at all.
            if (FValues.empty())
                CloseRow();
            throw ESchema(Tr("Die Zeile %1 der Tabelle \"%2\" enthält ein anderes Element als \"%3\"")
                              .arg(FRow)
                              .arg(FTable->Name(), FValueTag));
        }
        const QString name = Attribute(attributes, QStringLiteral("Name"));
        TSchemaField *field = Field(name);
        if (!field)
            throw ESchema(
                Tr("Die Tabelle \"%1\" hat kein Feld \"%2\" (Zeile %3)").arg(FTable->Name(), name).arg(FRow));
        // The writer leaves out null values and empty texts alike.
        const QString text = Attribute(attributes, ValueAttribute);
        FValues.emplace_back(field, text.isEmpty() ? QVariant() : FieldValue(text, *field));
    }

    // The table's field of that name. The rows of a document name their fields alike and in the same
    // order: the field named at this place of the row before is tried first.
    TSchemaField *Field(const QString &name)
    {
        // Places are counted up from 0 in each row, so a place is at most one past the end of
        // FFields and the append below lands exactly there. If the first row names Id, Label, City
        // and the second Id, City, then City misses at place 1, is looked up and replaces Label
        // there. A name not found is remembered with a null field, which ReadValue rejects at
        // once.
        const std::size_t place = FValue++;
        if (place < FFields.size() && FFields[place].first == name)
            return FFields[place].second;
        TSchemaField *field = FTable->Fields().Find(name);
        if (place < FFields.size())
            FFields[place] = {name, field};
        else
            FFields.emplace_back(name, field);
        return field;
    }

    void CloseRow()
    {
        if (FValues.empty())
            throw ESchema(
                Tr("Die Zeile %1 der Tabelle \"%2\" hat keine Werte").arg(FRow).arg(FTable->Name()));
        // Reached at the row's end tag, so the receiver never sees a row whose later values turn
        // out to be faulty.
        FRows.Row(*FTable, FValues, FRow);
    }

    // The attribute's text; empty when the element has no such attribute.
    static QString Attribute(const TSAXAttributes &attributes, const QString &name)
    {
        const int index = attributes.getIndexFromQName(name);
        return index < 0 ? QString() : attributes.getValue(index);
    }

    [[noreturn]] void Fail(const TSAXParseError &fault)
    {
        throw ESchema(Tr("Das Dokument %1 ist nicht lesbar: Zeile %2, Spalte %3: %4")
                          .arg(FDocument)
                          .arg(fault.line)
                          .arg(fault.column)
                          .arg(fault.message));
    }

    TSchema &FSchema;
    ITableDataRows &FRows;
    // Put into messages as it is; the caller supplies any quotation marks.
    QString FDocument;
    // The tags, named once: every element is compared with one of them.
    const QString FSchemaTag = ClassItemName(TSchema::ClassType());
    const QString FTableTag = ClassItemName(TSchemaTable::ClassType());
    const QString FExampleTag = ClassItemName(TSchemaExample::ClassType());
    const QString FValueTag = ClassItemName(TSchemaValue::ClassType());
    int FDepth = 0;
    // The depth of the element whose content is passed over; 0: none.
    int FPassOver = 0;
    TSchemaTable *FTable = nullptr;
    // The values of the row being read, kept for the next row.
    TTableDataRow FValues;
    int FRow = 0;
    // The place of the next value in the row.
    std::size_t FValue = 0;
    // The name of the value at each place of the rows read so far, with its field.
    std::vector<std::pair<QString, TSchemaField *>> FFields;
};

// The rows into the tables' example rows, each table's former rows replaced.
class TExampleRows : public ITableDataRows
{
public:
    // Called at the table's start tag, so a table element without rows leaves the table with no
    // example rows.
    void Table(TSchemaTable &table) override { table.ClearExamples(); }
    void Row(TSchemaTable &table, const TTableDataRow &values, int) override
    {
        // The example is created under the table and each value under the example; no pointer is
        // kept here. A value left empty in the document still gets its item, holding a null Value.
        TSchemaExample *example = TSchemaExample::Create(&table);
        for (const auto &[field, value] : values) {
            TSchemaValue *item = TSchemaValue::Create(field->Name(), example);
            item->Field = field;
            item->Value = value;
        }
    }
};

// Both entry points meet here. Faults inside the document are thrown by the handler during parse;
// a false result is reported as an incomplete document.
void Read(TSchema &schema, ITableDataRows &rows, QIODevice &source, const QString &document)
{
    TDataContent content(schema, rows, document);
    TSAXReader reader(content, content);
    if (!reader.parse(source))
        throw ESchema(Tr("Das Dokument %1 ist unvollständig").arg(document));
}

} // namespace

// The file is closed when the QFile goes out of scope, also when the reading throws.
void ReadTableData(TSchema &schema, ITableDataRows &rows, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESchema(Tr("Die Datei \"%1\" lässt sich nicht öffnen: %2").arg(fileName, file.errorString()));
    Read(schema, rows, file, QStringLiteral("\"%1\"").arg(fileName));
}

void TVisitSchemaDataFromXml::LoadFromFile(const QString &fileName)
{
    TExampleRows rows;
    ReadTableData(FSchema, rows, fileName);
}

void TVisitSchemaDataFromXml::LoadXml(const QByteArray &xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    // The reader takes a QIODevice, so the bytes are wrapped in a buffer, which has to be open
    // before it can be read.
    buffer.open(QIODevice::ReadOnly);
    TExampleRows rows;
    Read(FSchema, rows, buffer, Tr("mit Tabellendaten"));
}
