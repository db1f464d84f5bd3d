#include "dbaccess/Db.DataImport.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Db.DataImport", text);
}

QString NotImported(const QString &table)
{
    return Tr("Die Tabelle \"%1\" lässt sich nicht importieren: das Programm pflegt sie selbst").arg(table);
}

// The characters a text of the field holds: the size its column is made with; 0: no limit.
int TextSize(const TSchemaField &field)
{
    return field.FieldType == ftString || field.FieldType == ftFixedChar ? field.FieldSize : 0;
}

// Characters, not UTF-16 units: a character outside the Basic Multilingual Plane takes one place in a column.
qsizetype Characters(const QString &text)
{
    return text.size() -
           std::count_if(text.cbegin(), text.cend(), [](QChar unit) { return unit.isLowSurrogate(); });
}

// The whole numbers a field's column holds: the schema's Integer, also as an automatic key, is 32 bits
// wide (its other whole-number types make no columns); none for a field of another type.
std::optional<std::pair<qint64, qint64>> WholeRange(TFieldType type)
{
    if (type != ftInteger && type != ftAutoInc)
        return std::nullopt;
    return std::pair{qint64(std::numeric_limits<qint32>::min()), qint64(std::numeric_limits<qint32>::max())};
}

// ESchema for a value that the field's column cannot hold: a longer text or a number out of its range.
void CheckFits(const TSchemaField &field, const QVariant &value, const TSchemaTable &table, int row)
{
    const int size = TextSize(field);
    if (size > 0) {
        const QString text = value.toString();
        if (text.size() > size && Characters(text) > size)
            throw ESchema(Tr("Das Feld \"%1\" in Zeile %2 der Tabelle \"%3\" fasst höchstens %4 Zeichen, der "
                             "Text des Dokuments hat %5")
                              .arg(field.Name())
                              .arg(row)
                              .arg(table.Name())
                              .arg(size)
                              .arg(Characters(text)));
    }
    if (const auto range = WholeRange(field.FieldType)) {
        const qint64 number = value.toLongLong();
        if (number < range->first || number > range->second)
            throw ESchema(
                Tr("Das Feld \"%1\" in Zeile %2 der Tabelle \"%3\" fasst ganze Zahlen von %4 bis %5, "
                   "der Wert des Dokuments ist %6")
                    .arg(field.Name())
                    .arg(row)
                    .arg(table.Name())
                    .arg(range->first)
                    .arg(range->second)
                    .arg(number));
    }
}

ESchema Missing(const TSchemaTable &table, int row, const TSchemaField &field)
{
    return ESchema(Tr("Der Zeile %1 der Tabelle \"%2\" fehlt der Wert von %3")
                       .arg(row)
                       .arg(table.Name(), field.FullName()));
}

} // namespace

// Reads the whole document, keeping of its rows only their keys and the keys they refer to.
class TSchemaImportDataStock::TCheck : public ITableDataRows
{
public:
    explicit TCheck(const TSchema &schema) : FSchema(schema) {}

    void Table(TSchemaTable &table) override
    {
        if (!HoldsData(table))
            throw ESchema(NotImported(table.Name()));
        if (FKeys.contains(&table))
            throw ESchema(Tr("Die Tabelle \"%1\" kommt im Dokument zweimal vor").arg(table.Name()));
        FKey = KeyField(table);
        if (!FKey)
            throw ESchema(Tr("Die Tabelle \"%1\" hat kein Schlüsselfeld: ihre Zeilen lassen sich nicht "
                             "importieren")
                              .arg(table.Name()));
        FKeys[&table];
        FRequired.clear();
        for (TSchemaField *field : table.Fields()) {
            if (field->NotNull && field->FieldType != ftAutoInc && field->DefaultValue.isNull())
                FRequired.push_back(field);
        }
    }

    // The rows of a table the document names but the database does not have would be lost, and so would
    // those of anything else where a table belongs.
    void Passed(const QString &element, const QString &name) override
    {
        const QString tableTag = ClassItemName(TSchemaTable::ClassType());
        if (element != tableTag)
            throw ESchema(Tr("Das Dokument enthält das Element \"%1\" statt \"%2\"").arg(element, tableTag));
        if (FSchema.LUTs().Find(name))
            throw ESchema(NotImported(name));
        throw ESchema(
            Tr("Das Dokument enthält die Tabelle \"%1\", die es in der Datenbank nicht gibt").arg(name));
    }

    void Row(TSchemaTable &table, const TTableDataRow &values, int number) override
    {
        for (auto value = values.begin(); value != values.end(); ++value) {
            // Which of two values would count is nowhere said: the key, a reference or a text.
            if (std::any_of(values.begin(), value,
                            [&](const auto &before) { return before.first == value->first; }))
                throw ESchema(Tr("Die Zeile %1 der Tabelle \"%2\" nennt das Feld %3 zweimal")
                                  .arg(number)
                                  .arg(table.Name(), value->first->FullName()));
            if (!value->second.isNull())
                CheckFits(*value->first, value->second, table, number);
        }
        // Rows and references find each other by the key, which a row may give at any place.
        const int place = PlaceOf(values, FKey);
        const QVariant key = place < 0 ? QVariant() : values[std::size_t(place)].second;
        if (key.isNull())
            throw Missing(table, number, *FKey);
        bool whole = false;
        const qint64 keyValue = key.toLongLong(&whole);
        if (!whole)
            throw ESchema(Tr("Der Schlüssel %1 in Zeile %2 der Tabelle \"%3\" ist keine ganze Zahl")
                              .arg(key.toString())
                              .arg(number)
                              .arg(table.Name()));
        if (FKeys[&table].contains(keyValue))
            throw ESchema(Tr("Der Schlüssel %1 kommt in der Tabelle \"%2\" mehrfach vor (Zeile %3)")
                              .arg(keyValue)
                              .arg(table.Name())
                              .arg(number));
        FKeys[&table].insert(keyValue);
        for (const TSchemaField *required : FRequired) {
            const bool given = std::any_of(values.begin(), values.end(), [&](const auto &value) {
                return value.first == required && !value.second.isNull();
            });
            if (!given)
                throw Missing(table, number, *required);
        }
        for (const auto &[field, value] : values) {
            if (!value.isNull() && ReferredTable(*field) && !FReferences[field].contains(value.toLongLong()))
                FReferences[field].insert(value.toLongLong(), number);
        }
    }

    // ESchema for the first reference to a row the document does not hold.
    void CheckReferences() const
    {
        for (auto field = FReferences.cbegin(); field != FReferences.cend(); ++field) {
            const TSchemaTable *target = ReferredTable(*field.key());
            const auto keys = FKeys.constFind(target);
            for (auto reference = field->cbegin(); reference != field->cend(); ++reference) {
                if (keys == FKeys.cend() || !keys->contains(reference.key()))
                    throw ESchema(
                        Tr("Der Wert %1 von %2 in Zeile %3 verweist auf keine Zeile der Tabelle \"%4\"")
                            .arg(reference.key())
                            .arg(field.key()->FullName())
                            .arg(reference.value())
                            .arg(target->Name()));
            }
        }
    }

    // The tables the document holds.
    bool Holds(const TSchemaTable *table) const { return FKeys.contains(table); }

private:
    const TSchema &FSchema;
    QHash<const TSchemaTable *, QSet<qint64>> FKeys;
    // The keys each field refers to, with the first row that does.
    QHash<const TSchemaField *, QHash<qint64, int>> FReferences;
    // The key field of the table at hand and the other fields a row must give.
    const TSchemaField *FKey = nullptr;
    std::vector<const TSchemaField *> FRequired;
};

// Stores the rows of each table whose referred tables are stored; the others wait for the next reading.
class TSchemaImportDataStock::TStore : public ITableDataRows
{
public:
    TStore(TSchemaImportDataStock &stock, const TCheck &check) : FStock(stock), FCheck(check) {}

    void Table(TSchemaTable &table) override
    {
        FTable = nullptr;
        if (FStored.contains(&table))
            return;
        for (const TSchemaField *field : table.Fields()) {
            const TSchemaTable *target = ReferredTable(*field);
            if (target && target != &table && FCheck.Holds(target) && !FStored.contains(target)) {
                FWaiting = true;
                return;
            }
        }
        FTable = &table;
        FStored.insert(&table);
    }

    void Row(TSchemaTable &table, const TTableDataRow &values, int number) override
    {
        if (FTable == &table)
            FStock.StoreRow(table, values, number);
    }

    // Whether the last reading left tables waiting; a reading that stored none of them could not end.
    bool Again()
    {
        if (!std::exchange(FWaiting, false))
            return false;
        if (FStored.size() == std::exchange(FStoredBefore, FStored.size()))
            throw ESchema(Tr("Die Tabellen des Dokuments verweisen im Kreis aufeinander"));
        return true;
    }

private:
    TSchemaImportDataStock &FStock;
    const TCheck &FCheck;
    QSet<const TSchemaTable *> FStored;
    qsizetype FStoredBefore = 0;
    // The table whose rows are stored now; nullptr while they wait or were stored.
    const TSchemaTable *FTable = nullptr;
    bool FWaiting = false;
};

TSchemaImportDataStock::TSchemaImportDataStock(TSchema &schema, TAdoConnection &connection,
                                               const QString &fileName)
    : TSchemaSetDataStock(schema, connection), FFileName(fileName)
{}

void TSchemaImportDataStock::Execute()
{
    Prepare();
    TCheck check(FSchema);
    try {
        ReadTableData(FSchema, check, FFileName);
        check.CheckReferences();
    } catch (const ESchema &fault) {
        throw ESchema(Tr("Die Datei \"%1\" wurde nicht importiert, die Datenbank ist unverändert:\n%2")
                          .arg(FFileName, fault.message()));
    }
    Replace([&] {
        TStore store(*this, check);
        do
            ReadTableData(FSchema, store, FFileName);
        while (store.Again());
    });
}
