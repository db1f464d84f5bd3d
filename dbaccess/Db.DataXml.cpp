#include "dbaccess/Db.DataXml.h"

#include <QCoreApplication>

namespace {

const QString ValueAttribute = QStringLiteral("Value");
constexpr int Base64LineLength = 76;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Db.DataXml", text);
}

bool IsBytes(TFieldType type)
{
    return type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic ||
           type == ftTypedBinary;
}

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

QString Base64Lines(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QString lines;
    lines.reserve(text.size() + text.size() / Base64LineLength * 2);
    for (qsizetype start = 0; start < text.size(); start += Base64LineLength) {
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
    Options = {NoVisitLUTs,    NoVisitFieldDefs, NoVisitRecords, NoVisitViews,
               NoVisitClasses, NoVisitLookups,   NoVisitObjects, NoVisitProps};
}

// TVisitSchemaDataToXml ----------------------------------------------------------------------------

TVisitSchemaDataToXml::TVisitSchemaDataToXml(TSchemaToXml &schemaToXml) : TVisitSchemaData(schemaToXml)
{}

TXmlWriter &TVisitSchemaDataToXml::Writer() const
{
    return static_cast<TXmlWriter &>(FSchemaXml.Handler());
}

void TVisitSchemaDataToXml::Visit(TSchema &schema)
{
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
    FSchemaXml.OpenShort(value);
    if (value.Field && IsBytes(value.Field->FieldType))
        Writer().Enter(ValueAttribute, Base64Lines(value.Value.toByteArray()));
    else
        Writer().Enter(ValueAttribute, value.Value);
}

// TVisitSchemaDataFromXml --------------------------------------------------------------------------

TVisitSchemaDataFromXml::TVisitSchemaDataFromXml(TSchemaFromXML &schemaFromXml)
    : TVisitSchemaData(schemaFromXml)
{}

TXmlReader &TVisitSchemaDataFromXml::Reader() const
{
    return static_cast<TXmlReader &>(FSchemaXml.Handler());
}

void TVisitSchemaDataFromXml::Visit(TSchema &schema)
{
    if (!FSchemaXml.OpenSchema(QString()))
        throw ESchema(
            Tr("Das Dokument enthält keine Tabellendaten: sein Wurzelelement ist nicht \"Schema\""));
    const int version = Reader().GetInteger(QStringLiteral("Version"));
    if (version != schema.Version)
        throw ESchema(
            Tr("Versionskonflikt: Version %1 erwartet, %2 vorgefunden").arg(schema.Version).arg(version));
}

void TVisitSchemaDataFromXml::Visit(TSchemaTable &table)
{
    // The rows are read here at once; the walk has nothing left to do below the table.
    FTableNotFound = true;
    if (!FSchemaXml.OpenShort(table))
        return;
    table.ClearExamples();
    TXmlReader &reader = Reader();
    int row = 0;
    for (bool found = reader.OpenChild(QString(), QString()); found;
         found = reader.OpenSibling(QString(), QString()))
        ReadRow(table, row++);
    if (row > 0)
        reader.CloseChild();
}

void TVisitSchemaDataFromXml::ReadRow(TSchemaTable &table, int row)
{
    TXmlReader &reader = Reader();
    const QString exampleTag = ClassItemName(TSchemaExample::ClassType());
    if (reader.Cursor().NodeName() != exampleTag)
        throw ESchema(Tr("Die Tabelle \"%1\" enthält das Element \"%2\" statt \"%3\"")
                          .arg(table.Name(), reader.Cursor().NodeName(), exampleTag));
    TSchemaExample *example = TSchemaExample::Create(&table);
    const QString valueTag = ClassItemName(TSchemaValue::ClassType());
    for (bool found = reader.OpenChild(valueTag, QString()); found;
         found = reader.OpenSibling(valueTag, QString())) {
        const QString name = reader.ElementName();
        TSchemaField *field = table.Fields().Find(name);
        if (!field)
            throw ESchema(Tr("Die Tabelle \"%1\" hat kein Feld \"%2\" (Zeile %3)")
                              .arg(table.Name(), name)
                              .arg(row + 1));
        TSchemaValue *value = TSchemaValue::Create(field->Name(), example);
        value->Field = field;
        value->Value = ReadValue(*field);
    }
    if (!example->Values().Count())
        throw ESchema(Tr("Die Zeile %1 der Tabelle \"%2\" hat keine Werte").arg(row + 1).arg(table.Name()));
    // The walk of the values stopped at an element of another tag.
    if (reader.HasSibling())
        throw ESchema(Tr("Die Zeile %1 der Tabelle \"%2\" enthält ein anderes Element als \"%3\"")
                          .arg(row + 1)
                          .arg(table.Name(), valueTag));
    reader.CloseChild();
}

QVariant TVisitSchemaDataFromXml::ReadValue(const TSchemaField &field)
{
    TXmlReader &reader = Reader();
    const QVariant attribute = reader.GetValue(ValueAttribute);
    if (attribute.isNull())
        return attribute;
    const QString text = attribute.toString();
    const TFieldType type = field.FieldType;
    bool ok = true;
    QVariant value;
    if (IsBytes(type)) {
        value = QByteArray::fromBase64(text.toLatin1());
    } else if (IsWholeNumber(type)) {
        value = text.trimmed().toLongLong(&ok);
    } else if (IsRealNumber(type)) {
        value = text.trimmed().toDouble(&ok);
    } else if (type == ftBoolean) {
        const QString trimmed = text.trimmed();
        value = !trimmed.isEmpty() && QStringLiteral("1JTWY").contains(trimmed.at(0).toUpper());
    } else if (IsTime(type)) {
        const QDateTime time = reader.GetDateTime(ValueAttribute);
        ok = time.isValid();
        value = time;
    } else {
        value = text;
    }
    if (!ok)
        throw ESchema(Tr("Der Wert \"%1\" passt nicht zum Typ des Feldes %2").arg(text, field.FullName()));
    return value;
}
