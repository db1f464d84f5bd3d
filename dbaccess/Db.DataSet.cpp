/*
 * Runs a SELECT through the connection, buffers its rows as they are asked for and writes edits
 * back as single-row INSERT, UPDATE and DELETE commands. Open binds the parameters, maps result
 * columns to fields and finds the fields with a fixed role; HasRecord and Fetch then extend the
 * buffer on demand. Edit, Append and Insert fill a separate edit row that Post writes to the
 * database and then to the buffer, while Cancel drops it. Every write first reads the open result
 * to its end. The connection is kept informed of the data set, its unfinished result and its
 * reusable statement.
 */
#include "dbaccess/Db.DataSet.h"

#include "dbaccess/Db.BooleanValue.h"
#include "foundation/base/VariantKinds.h"

#include "uicore/mvc/MVC.Types.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

TFieldType FieldTypeOf(const QSqlField &field)
{
    // Asked first, because an automatic key is a whole number too and would otherwise pass for a
    // plain integer.
    if (field.isAutoValue())
        return ftAutoInc;
    if (IsIntegral(field.metaType()))
        return ftInteger;
    if (IsFloat(field.metaType()))
        return ftFloat;
    switch (field.metaType().id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftWideString;
    }
}

// The whole-number types count as one kind, so that a key may be an automatic or a plain column.
bool IsIntegerType(TFieldType type)
{
    return type == ftInteger || type == ftAutoInc || type == ftLargeint || type == ftSmallint;
}

// The kinds a standard field may have; systems without Boolean type give integers.
bool FitsKind(TFieldType type, TFieldType kind)
{
    switch (kind) {
    case ftInteger:
        return IsIntegerType(type);
    case ftBoolean:
        return type == ftBoolean || IsIntegerType(type);
    // SQLite has no date type of its own; its dates arrive as text or as numbers.
    case ftDateTime:
        return type == ftDateTime || type == ftWideString || type == ftFloat;
    default:
        return type == ftWideString || type == ftString || type == ftMemo;
    }
}

// Null equals only Null. Values of one type are compared directly, others as numbers if both
// convert, else as text: the integer 5 equals the text "5.0", since both give 5 as a double.
bool SameValue(const QVariant &left, const QVariant &right)
{
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    if (left.typeId() == right.typeId())
        return left == right;
    bool leftNumber = false;
    bool rightNumber = false;
    const double a = left.toDouble(&leftNumber);
    const double b = right.toDouble(&rightNumber);
    if (leftNumber && rightNumber)
        return a == b;
    return left.toString() == right.toString();
}

// Equal values, and both Null or neither.
bool Same(const QVariant &left, const QVariant &right)
{
    return SameValue(left, right) && left.isNull() == right.isNull();
}

bool IsEmptyText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

// A placeholder name of letters, digits and underscores.
QString PlaceholderOf(const QString &prefix, const QString &column, int position)
{
    // One character outside ASCII letters, digits and the underscore makes the position stand in
    // for the whole name: the prefix "p" with the column "Größe" at position 3 gives "p3", with
    // "ID" it gives "pID".
    for (const QChar c : column) {
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127)
            return prefix + QString::number(position);
    }
    return prefix + column;
}

} // namespace

TADODataSet::TADODataSet(TAdoConnection &connection, const QString &name)
    : FConnection(&connection), FName(name)
{
    FConnection->AddDataSet(this);
}

// The connection must outlive the data set: it is called here to drop the unfinished result, the
// kept statement and the registration of this object.
TADODataSet::~TADODataSet()
{
    FConnection->RemoveOpenResult(this);
    FConnection->ForgetStatement(this);
    FConnection->RemoveDataSet(this);
}

// Answers whether the record exists by reading as far as it, so a loop over HasRecord goes through
// the result without loading it whole at the start.
bool TADODataSet::HasRecord(int recNo) const
{
    if (recNo < 0)
        return false;
    // At least a block of FetchRows is read, more if the record lies further ahead: with 100 rows
    // held, record 350 needs 351 - 100 = 251 more.
    if (recNo >= FetchedCount())
        Fetch(std::max(FetchRows, recNo + 1 - FetchedCount()));
    return recNo < FetchedCount();
}

// Reads up to count further rows into the buffer, or all that are left for -1. It is const because
// reading ahead changes what is held, not what the data set contains.
void TADODataSet::Fetch(int count) const
{
    if (FReader.Done())
        return;
    auto *self = const_cast<TADODataSet *>(this);
    // Rows before this index had their Boolean values decoded by an earlier call; only the new
    // ones are still raw.
    const std::size_t first = FRows.size();
    try {
        FReader.ReadInto(FRows, count);
    } catch (const EDatabase &) {
        // The rows read stay; the failure goes to whoever wanted more.
        DecodeBooleans(FRows, first);
        FConnection->RemoveOpenResult(self);
        ReportRows();
        throw;
    }
    DecodeBooleans(FRows, first);
    // A result read to its end no longer stands in the way of other commands, so the connection
    // drops it from its open results and the final row count is logged.
    if (FReader.Done()) {
        FConnection->RemoveOpenResult(self);
        ReportRows();
    }
}

void TADODataSet::ReportRows() const
{
    // The count of the rows read: QSqlQuery::size() is -1 on SQLite.
    FConnection->ReportRows(CommandText, FBound, FReader.Read());
}

void TADODataSet::ReadRest()
{
    Fetch(-1);
}

// Exact, but at the price of loading every remaining row. GetRecordCount tries cheaper ways first.
int TADODataSet::RowCount() const
{
    Fetch(-1);
    return FetchedCount();
}

// Tries in turn the finished buffer, the size the driver reports, a COUNT over the command and
// finally reading everything. The number found is kept in FCounted until the next Open.
int TADODataSet::GetRecordCount()
{
    if (FState == dsInactive)
        return 0;
    if (FReader.Done())
        return FetchedCount();
    // While rows are left to read nothing was written through the connection, so the buffer holds the
    // first rows of the query unchanged and the count of the query is the count of the records.
    if (FCounted < 0)
        FCounted = FReader.Size();
    if (FCounted < 0 && QStringView(CommandText).trimmed().startsWith(u"SELECT", Qt::CaseInsensitive)) {
        // SQLite knows the size only after stepping through every row; counting them costs the server
        // a fraction of handing them out.
        QString select = CommandText.trimmed();
        // A semicolon inside the parentheses of the FROM clause would end the statement too early.
        while (select.endsWith(u';'))
            select.chop(1);
        try {
            // Counts with FBound, the values the result was opened with, so that the number
            // belongs to the rows being read.
            QSqlQuery &query = FConnection->Run(
                QStringLiteral("SELECT COUNT(*) FROM (%1) %2").arg(select, Quoted(QStringLiteral("Counted"))),
                FBound, false);
            if (query.next())
                FCounted = query.value(0).toInt();
            query.finish();
        } catch (const EDatabase &) {
            // A command that cannot stand in a FROM clause: its rows are counted by reading them.
        }
    }
    return FCounted >= 0 ? FCounted : RowCount();
}

QVariant TADODataSet::ParamValue(const QString &name) const
{
    for (const auto &[key, value] : FParams) {
        if (key == name)
            return value;
    }
    return {};
}

// Returns false only when the data set is open and already has this value, so its rows still hold.
// Otherwise it closes the data set, because the rows belong to the old value, and leaves the
// opening to the caller.
bool TADODataSet::SetParamValue(const QString &name, const QVariant &value)
{
    for (auto &[key, current] : FParams) {
        if (key != name)
            continue;
        // The types are compared as well, since QVariant finds the integer 1 equal to the
        // floating-point number 1.0.
        if (current.typeId() == value.typeId() && current == value && GetActive())
            return false;
        Close();
        current = value;
        return true;
    }
    Close();
    FParams.emplace_back(name, value);
    return true;
}

// Ignores case and returns the first match, or -1 for an unknown name.
int TADODataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < int(FFields.size()); ++i) {
        if (FFields[std::size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Outside an edit the cursor must stand on a record, as the buffer is indexed without a check.
QVariantList &TADODataSet::Row()
{
    return CanPost() ? FEditRow : FRows[std::size_t(FRecNo)];
}

// A field index of -1, which stands for a role without a field, gives an invalid value here.
// During an edit the pending values are returned, not the buffered ones.
QVariant TADODataSet::Value(int field) const
{
    if (field < 0 || FState == dsInactive)
        return {};
    if (FFields[std::size_t(field)].Calculated)
        return const_cast<TADODataSet *>(this)->CalculatedValue(field);
    if (CanPost())
        return FEditRow[field];
    return Eof() ? QVariant() : FRows[std::size_t(FRecNo)][field];
}

QVariant TADODataSet::ValueAt(int recNo, int field) const
{
    // The current record goes through Value, so that a grid drawing it shows the edit in progress.
    if (recNo == FRecNo)
        return Value(field);
    if (field < 0 || FState == dsInactive || !HasRecord(recNo))
        return {};
    if (!FFields[std::size_t(field)].Calculated)
        return FRows[std::size_t(recNo)][field];
    // A calculated value is computed at the current record; an edit in progress keeps the cursor.
    if (CanPost())
        return {};
    auto *self = const_cast<TADODataSet *>(this);
    const int current = FRecNo;
    self->FRecNo = recNo;
    const QVariant value = self->CalculatedValue(field);
    self->FRecNo = current;
    return value;
}

// Changes only the edit row; Post carries the value to the database. Without a preceding Edit,
// Append or Insert it throws.
void TADODataSet::SetValue(int field, const QVariant &value)
{
    if (!CanPost())
        throw EDatabase(QStringLiteral("%1: kein Datensatz in Bearbeitung").arg(FName));
    if (FFields[std::size_t(field)].Calculated) {
        SetCalculatedValue(field, value);
        return;
    }
    // Empty texts reach the database as Null.
    FEditRow[field] = IsEmptyText(value) || VarIsNullOrEmpty(value) ? QVariant() : value;
}

// Gives no value at this level. GetFieldValue passes such an invalid result on as it is and does
// not turn it into Null.
QVariant TADODataSet::CalculatedValue(int)
{
    return {};
}

void TADODataSet::SetCalculatedValue(int, const QVariant &)
{}

void TADODataSet::First()
{
    FRecNo = 0;
}

void TADODataSet::Next()
{
    if (!Eof())
        ++FRecNo;
}

void TADODataSet::MoveTo(int recNo)
{
    // Called for its effect of reading as far as the record; the clamp then limits the cursor to
    // what exists. With 20 rows in all, 500 leads to 20, the place after the last row, and -3 to
    // 0.
    HasRecord(recNo);
    FRecNo = std::clamp(recNo, 0, FetchedCount());
}

// Moves to the first buffered row in which all fields match, reading on as needed, and leaves the
// cursor alone if there is none. There must be a value for each field; an unknown field name
// matches no row.
bool TADODataSet::Locate(const QStringList &fields, const QVariantList &values)
{
    std::vector<int> indexes;
    for (const QString &name : fields)
        indexes.push_back(FieldIndex(name));
    for (int row = 0; HasRecord(row); ++row) {
        bool found = true;
        for (std::size_t i = 0; i < indexes.size() && found; ++i)
            found = indexes[i] >= 0 && SameValue(FRows[std::size_t(row)][indexes[i]], values[qsizetype(i)]);
        if (found) {
            FRecNo = row;
            return true;
        }
    }
    return false;
}

bool TADODataSet::NamesParameter(const QString &name) const
{
    // Found without making ":name" first: a data set opened below one master after the other asks at
    // every opening, for each of its parameters.
    for (qsizetype at = CommandText.indexOf(name, 1); at > 0; at = CommandText.indexOf(name, at + 1)) {
        if (CommandText[at - 1] == u':')
            return true;
    }
    return false;
}

// Picks the parameters that the command text names. The others keep their values for ParamValue,
// which is how NumberNewRecord can read the master's key even if the SELECT does not use it.
TSqlParams TADODataSet::BoundParams() const
{
    TSqlParams bound;
    for (const auto &[name, value] : FParams) {
        if (NamesParameter(name))
            bound.emplace_back(name, value);
    }
    return bound;
}

void TADODataSet::MapColumns(const QSqlRecord &record)
{
    FColumnOf.clear();
    for (const TDataField &field : FFields) {
        if (field.Calculated) {
            FColumnOf.push_back(-1);
            continue;
        }
        // Assigned fields look for their column by name, as the command may order its columns
        // differently. Fields made from the result go by position, which keeps two columns of the
        // same name apart; calculated ones must therefore stand behind them.
        const int column = FPersistentFields ? record.indexOf(field.Name) : int(FColumnOf.size());
        if (column < 0)
            throw EDatabase(QStringLiteral("%1: Feld \"%2\" nicht gefunden").arg(FName, field.Name));
        FColumnOf.push_back(column);
    }
}

// Reads a second result in full without touching the buffer or the reader of the open one; Resync
// compares the two.
std::vector<QVariantList> TADODataSet::ReadRows(QSqlQuery query) const
{
    std::vector<QVariantList> rows;
    TRowReader(std::move(query), FColumnOf).ReadInto(rows, -1);
    DecodeBooleans(rows, 0);
    return rows;
}

void TADODataSet::DecodeBooleans(std::vector<QVariantList> &rows, std::size_t first) const
{
    for (int field = 0; field < int(FFields.size()); ++field) {
        const TDataField &dataField = FFields[std::size_t(field)];
        if (dataField.DataType != ftBoolean || dataField.Calculated)
            continue;
        for (std::size_t row = first; row < rows.size(); ++row)
            rows[row][field] = BooleanValue(rows[row][field]);
    }
}

// Does nothing if already open. The state becomes dsBrowse only after the first rows have arrived,
// so a failure leaves the data set closed.
void TADODataSet::Open()
{
    if (FState != dsInactive)
        return;
    FBound = BoundParams();
    QSqlQuery query = FConnection->SelectKept(this, CommandText, FBound);
    const QSqlRecord record = query.record();
    // If the result has the same shape as last time, the fields, their roles and the prepared
    // write texts stay valid and that work is skipped.
    const bool kept = KeepsFields(record);
    if (!kept) {
        FFieldsColumns.clear();
        if (!FPersistentFields) {
            FFields.clear();
            for (int i = 0; i < record.count(); ++i)
                FFields.push_back({record.fieldName(i), FieldTypeOf(record.field(i)), false});
            FieldsCreated();
        }
        FWriteColumns.clear();
        FUpdateSql.clear();
    }
    MapColumns(record);
    FRows.clear();
    FCounted = -1;
    // When the reader is done it hands the statement to the connection, where SelectKept can take
    // it up at the next opening.
    FReader = TRowReader(std::move(query), FColumnOf,
                         [this](QSqlQuery done) { FConnection->KeepStatement(this, std::move(done)); });
    // Registered before the first Fetch, which removes the entry again if it reaches the end of
    // the result.
    FConnection->AddOpenResult(this);
    try {
        // Where a result cannot stay open beside other commands, every row comes now.
        Fetch(FConnection->KeepsOpenResults() ? FetchRows : -1);
    } catch (const EDatabase &) {
        FRows.clear();
        throw;
    }
    FState = dsBrowse;
    FRecNo = 0;
    if (kept)
        return;
    BindStdFields();
    // Assigned fields are bound again at every opening, as their source may have changed meanwhile.
    if (FPersistentFields)
        return;
    // Notes what the fields were derived from; KeepsFields compares the next opening with it.
    // Assigned fields never get here, so their list of columns stays empty and they count as not
    // kept.
    FFieldsCommand = CommandText;
    FFieldsStdNames = GetStdFieldNames();
    for (int i = 0; i < record.count(); ++i)
        FFieldsColumns.emplace_back(record.fieldName(i), record.field(i).metaType().id());
}

bool TADODataSet::KeepsFields(const QSqlRecord &record) const
{
    // The names of the roles belong to the comparison too, because other names would bind other
    // fields in an otherwise equal result.
    if (FFieldsColumns.empty() || FFieldsCommand != CommandText ||
        std::size_t(record.count()) != FFieldsColumns.size() || GetStdFieldNames() != FFieldsStdNames)
        return false;
    for (int i = 0; i < record.count(); ++i) {
        const auto &[name, type] = FFieldsColumns[std::size_t(i)];
        // Each call of the record copies a field: one copy gives both name and type.
        const QSqlField field = record.field(i);
        if (field.name() != name || field.metaType().id() != type)
            return false;
    }
    return true;
}

// The name takes part in finding the key, where a first column called name plus "ID" is accepted,
// so the fields found so far cannot be relied on.
void TADODataSet::SetName(const QString &name)
{
    FName = name;
    FieldsOutdated();
}

// Drops the buffer and any edit in progress without posting it; Refresh calls AutoPost beforehand
// for that reason.
void TADODataSet::Close()
{
    if (FState == dsInactive)
        return;
    FState = dsInactive;
    // A result left half read reports the rows read so far and is then released, since Fetch will
    // not come to its end any more.
    if (!FReader.Done()) {
        ReportRows();
        FReader.Finish();
        FConnection->RemoveOpenResult(this);
    }
    FRows.clear();
    FRecNo = 0;
    // The next new record after a reopening asks the database for the last key again, as others
    // may have added records meanwhile.
    FLastNewIdent = -1;
    if (FLogEvents)
        FLogEvents->RecordsetChangeComplete(erClose, FName, false, {});
}

void TADODataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// Runs the command again and returns to the same position, not to the same key. If there are now
// fewer rows than that, the cursor stays on the first.
void TADODataSet::Requery()
{
    const int recNo = FRecNo;
    Close();
    Open();
    if (recNo > 0 && HasRecord(recNo))
        FRecNo = recNo;
    if (FLogEvents)
        FLogEvents->RecordsetChangeComplete(erRequery, FName, false, {});
}

void TADODataSet::Refresh()
{
    if (FState == dsInactive)
        return;
    AutoPost();
    switch (RefreshMode) {
    case rmRequery:
        Requery();
        return;
    case rmResyncOne:
        Resync(true);
        return;
    case rmInherited:
        Resync(false);
        return;
    }
}

// Brings held rows up to date by key without changing their order. Rows that the command no longer
// returns leave the buffer; with currentOnly just the current one is replaced or removed.
void TADODataSet::Resync(bool currentOnly)
{
    if (FIdentField < 0)
        throw EDatabase(QStringLiteral("%1: ohne Schlüsselfeld nicht aufzufrischen").arg(FName));
    if (currentOnly && Eof())
        return;
    // The rows read again replace the held ones by key, so all of them must be held.
    ReadRest();
    // Buffered records keep their places: values change, records of others do not come in. Reading by
    // key would miss the values of joined tables, so the whole command runs again.
    const TSqlParams bound = BoundParams();
    std::vector<QVariantList> rows = ReadRows(FConnection->Select(CommandText, bound));
    FConnection->ReportRows(CommandText, bound, int(rows.size()));
    QHash<qint64, QVariantList *> byKey;
    // The map points into rows, which must therefore keep its size until the values have been
    // moved out.
    for (QVariantList &row : rows)
        byKey.insert(row[FIdentField].toLongLong(), &row);
    const auto readAgain = [&](QVariantList &row) {
        QVariantList *fresh = byKey.value(row[FIdentField].toLongLong());
        if (fresh)
            row = std::move(*fresh);
        return fresh != nullptr;
    };
    if (currentOnly) {
        if (!readAgain(FRows[std::size_t(FRecNo)]))
            FRows.erase(FRows.begin() + FRecNo);
    } else {
        const QVariant current = Eof() ? QVariant() : FRows[std::size_t(FRecNo)][FIdentField];
        std::erase_if(FRows, [&](QVariantList &row) { return !readAgain(row); });
        // First a valid position, then the search for the key. With the keys 1, 2, 3, 4 and the
        // cursor on 4, the loss of 2 gives min(3, 3) = 3, and the loop corrects it to 2, where 4
        // now stands. If the current record itself is gone, the limited position remains.
        FRecNo = std::min(FRecNo, RowCount());
        for (int row = 0; row < RowCount() && current.isValid(); ++row) {
            if (FRows[std::size_t(row)][FIdentField] == current)
                FRecNo = row;
        }
    }
    if (FLogEvents)
        FLogEvents->RecordsetChangeComplete(erResynch, FName, false, {});
}

void TADODataSet::SetConnection(TAdoConnection &connection)
{
    if (FConnection == &connection)
        return;
    // The statement and the registration belong to the old connection and have to be released
    // there before the pointer changes.
    FConnection->ForgetStatement(this);
    FConnection->RemoveDataSet(this);
    FieldsOutdated();
    FConnection = &connection;
    FConnection->AddDataSet(this);
}

// Copies the definition, not the data: command, table, fields and the names of the parameters,
// whose values stay empty. The target is closed and from then on treats its fields as assigned,
// matching them to columns by name.
void TADODataSet::AssignTo(TADODataSet &dest) const
{
    if (&dest == this)
        return;
    dest.Close();
    dest.SetConnection(*FConnection);
    dest.CommandText = CommandText;
    dest.UniqueTable = UniqueTable;
    dest.FParams.clear();
    for (const auto &param : FParams)
        dest.FParams.emplace_back(param.first, QVariant());
    dest.FFields = FFields;
    dest.FPersistentFields = true;
    dest.FieldsOutdated();
    dest.BindStdFields();
}

// A field of the right name but an unsuitable type counts as missing, so the readers and writers
// of the roles need to test only for -1.
int TADODataSet::BindField(const QString &name, TFieldType kind) const
{
    const int index = FieldIndex(name);
    return index >= 0 && FitsKind(FFields[std::size_t(index)].DataType, kind) ? index : -1;
}

// BindStdFields reads this list by position: key, master, caption, order, active, time. The "-" in
// first place means that no key is named and the first field is examined instead.
QStringList TADODataSet::GetStdFieldNames() const
{
    return {QStringLiteral("-"),       QStringLiteral("Master"), QStringLiteral("Bezeichner"),
            QStringLiteral("Ordnung"), QStringLiteral("Aktiv"),  QStringLiteral("Zeitpunkt")};
}

// Connects the roles with fields by name or by number: the text "2" stands for the third field,
// provided its type fits.
void TADODataSet::BindStdFields()
{
    const QStringList names = GetStdFieldNames();
    // A name is a field number when it is an integer text.
    const auto bind = [this](const QString &name, TFieldType kind) {
        bool isNumber = false;
        const int number = name.toInt(&isNumber);
        if (!isNumber)
            return BindField(name, kind);
        return number >= 0 && number < int(FFields.size()) &&
                       FitsKind(FFields[std::size_t(number)].DataType, kind)
                   ? number
                   : -1;
    };
    FIdentField = -1;
    if (names[0] != QLatin1String("-")) {
        FIdentField = bind(names[0], ftInteger);
    } else if (!FFields.empty()) {
        // Without a named key the first field serves if it is a whole number and is automatic, or
        // is called "ID" or the data set's name plus "ID": in a data set "Kunde" that would be
        // "KundeID".
        const TDataField &first = FFields.front();
        if (IsIntegerType(first.DataType) &&
            (first.DataType == ftAutoInc ||
             first.Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
             first.Name.compare(FName + QStringLiteral("ID"), Qt::CaseInsensitive) == 0))
            FIdentField = 0;
    }
    FMasterField = bind(names[1], ftInteger);
    FCaptionField = bind(names[2], ftWideString);
    FOrderField = bind(names[3], ftInteger);
    FActiveField = bind(names[4], ftBoolean);
    FTimeField = bind(names[5], ftDateTime);
}

// An empty name marks a field that is not written; PostInsert and PostEdit pass over it.
QString TADODataSet::UpdateColumn(int field) const
{
    return FFields[std::size_t(field)].Calculated ? QString() : FFields[std::size_t(field)].Name;
}

QString TADODataSet::Quoted(const QString &name) const
{
    return FConnection->Sql().QuoteName(name);
}

void TADODataSet::CheckWritable() const
{
    if (ReadOnly)
        throw EDatabase(QStringLiteral("%1: Datenmenge ist schreibgeschützt").arg(FName));
}

void TADODataSet::Edit()
{
    CheckWritable();
    // During an edit this does nothing, so a second call keeps the values already entered.
    if (FState != dsBrowse || Eof())
        return;
    FEditRow = FRows[std::size_t(FRecNo)];
    FState = dsEdit;
}

void TADODataSet::Append()
{
    CheckWritable();
    if (FState == dsInactive)
        Open();
    AutoPost();
    // The new record goes behind the last one, so all rows have to be read to know that place.
    FRecNo = RowCount();
    FEditRow = QVariantList(qsizetype(FFields.size()));
    FState = dsInsert;
}

void TADODataSet::Insert()
{
    CheckWritable();
    if (FState == dsInactive)
        Open();
    AutoPost();
    FEditRow = QVariantList(qsizetype(FFields.size()));
    // Taken before the state changes, since in dsInsert GetLocation would look into the new, still
    // empty row.
    FLastIdent = GetLocation();
    FState = dsInsert;
}

void TADODataSet::Cancel()
{
    FLastState = FState;
    if (!CanPost())
        return;
    FState = dsBrowse;
    FEditRow.clear();
    FRecNo = std::min(FRecNo, FetchedCount());
}

void TADODataSet::Post()
{
    FLastState = FState;
    if (FState == dsInsert)
        PostInsert();
    else if (FState == dsEdit)
        PostEdit();
}

void TADODataSet::AutoPost()
{
    if (CanPost())
        Post();
}

void TADODataSet::ReportRecord(TEventReason reason, bool failed, const QString &error)
{
    if (FLogEvents)
        FLogEvents->RecordChangeComplete(reason, FName, 1, failed, error);
}

// Fills in what the user need not enter: the master's key from the parameter MasterPar and, with
// AutoInc, the next key. An automatic column is left to the database.
void TADODataSet::NumberNewRecord()
{
    if (FMasterField >= 0 && FEditRow[FMasterField].isNull() && !MasterPar.isEmpty())
        FEditRow[FMasterField] = ParamValue(MasterPar);
    if (!AutoInc || FIdentField < 0 || FFields[std::size_t(FIdentField)].DataType == ftAutoInc ||
        !FEditRow[FIdentField].isNull())
        return;
    // The last key is asked for once per opening and then counted up here: after 41 the new
    // records get 42 and 43. An empty table gives 0, so numbering starts at 1.
    if (FLastNewIdent < 0) {
        const QString sql = LastIdentSql();
        QSqlQuery &query = FConnection->Run(sql, {}, false);
        FLastNewIdent = query.next() ? query.value(0).toLongLong() : 0;
        query.finish();
    }
    FEditRow[FIdentField] = ++FLastNewIdent;
}

void TADODataSet::PostInsert()
{
    // A write meets no result still being read (the connection would read it first, under the rows
    // held here).
    ReadRest();
    NumberNewRecord();
    QStringList columns;
    QStringList placeholders;
    TSqlParams params;
    for (int i = 0; i < int(FFields.size()); ++i) {
        const TWriteColumn &column = WriteColumn(i);
        // Null fields are left out, so the defaults of the database apply to them. The buffer
        // shows Null for them until the rows are read again.
        if (column.Column.isEmpty() || FEditRow[i].isNull())
            continue;
        columns << column.Quoted;
        placeholders << u':' + column.Placeholder;
        params.emplace_back(column.Placeholder, FEditRow[i]);
    }
    QString sql = QStringLiteral("INSERT INTO %1 ").arg(Quoted(UniqueTable));
    // With no value at all the column list would be empty, a case for which MySQL has a different
    // form from the other systems.
    if (columns.isEmpty())
        sql += FConnection->DataBase() == dbMySQL ? QStringLiteral("() VALUES ()")
                                                  : QStringLiteral("DEFAULT VALUES");
    else
        sql += QStringLiteral("(%1) VALUES (%2)")
                   .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    try {
        QSqlQuery &query = FConnection->Run(sql, params, true);
        // The key was assigned by the database; without it the new row could not be found again
        // for an UPDATE or DELETE.
        if (FIdentField >= 0 && FEditRow[FIdentField].isNull())
            FEditRow[FIdentField] = FConnection->LastInsertId(query);
    } catch (const EDatabase &error) {
        ReportRecord(erAddNew, true, QString::fromStdString(error.what()));
        throw;
    }
    // Reached only when the command succeeded. After a failure the state is still dsInsert and the
    // edit row is intact, so the input can be corrected and posted again.
    FRows.insert(FRows.begin() + FRecNo, FEditRow);
    FState = dsBrowse;
    ReportRecord(erAddNew, false, {});
}

// Column names, quoted names and placeholders are worked out for all fields at the first write and
// used until Open finds a changed result.
const TADODataSet::TWriteColumn &TADODataSet::WriteColumn(int field)
{
    if (FWriteColumns.empty()) {
        for (int i = 0; i < int(FFields.size()); ++i) {
            const QString column = UpdateColumn(i);
            FWriteColumns.push_back({column, column.isEmpty() ? QString() : Quoted(column),
                                     PlaceholderOf(QStringLiteral("p"), column, i),
                                     PlaceholderOf(QStringLiteral("k"), column, i)});
        }
    }
    return FWriteColumns[std::size_t(field)];
}

// The bytes of the field indexes form the key of the cache. For a changed caption the text reads
// like UPDATE t SET Bezeichner = :pBezeichner WHERE ID = :kID; the prefixes keep the new and the
// old value of a field apart.
QString TADODataSet::UpdateSql(const std::vector<int> &fields)
{
    // Edits of the same fields share their text, and so their prepared statement.
    QString &sql = FUpdateSql[QByteArray(reinterpret_cast<const char *>(fields.data()),
                                         qsizetype(fields.size() * sizeof(int)))];
    if (sql.isEmpty()) {
        QStringList sets;
        for (const int field : fields)
            sets << QStringLiteral("%1 = :%2").arg(WriteColumn(field).Quoted, WriteColumn(field).Placeholder);
        const TWriteColumn &key = WriteColumn(FIdentField);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%4")
                  .arg(Quoted(UniqueTable), sets.join(QStringLiteral(", ")), key.Quoted, key.KeyPlaceholder);
    }
    return sql;
}

void TADODataSet::PostEdit()
{
    ReadRest();
    // The reference is taken after ReadRest, because rows added to the buffer can move those
    // already in it.
    const QVariantList &old = FRows[std::size_t(FRecNo)];
    std::vector<int> changed;
    TSqlParams params;
    for (int i = 0; i < int(FFields.size()); ++i) {
        if (WriteColumn(i).Column.isEmpty() || Same(old[i], FEditRow[i]))
            continue;
        changed.push_back(i);
        params.emplace_back(WriteColumn(i).Placeholder, FEditRow[i]);
    }
    // An edit that changed nothing sends no command, but still ends and is reported as a
    // successful update.
    if (!changed.empty()) {
        // The old key finds the row even if the edit changes the key itself.
        params.emplace_back(WriteColumn(FIdentField).KeyPlaceholder, old[FIdentField]);
        const QString sql = UpdateSql(changed);
        try {
            FConnection->Run(sql, params, true).finish();
        } catch (const EDatabase &error) {
            ReportRecord(erUpdate, true, QString::fromStdString(error.what()));
            throw;
        }
    }
    FRows[std::size_t(FRecNo)] = FEditRow;
    FState = dsBrowse;
    ReportRecord(erUpdate, false, {});
}

// An edit in progress is discarded, not posted. After the deletion the cursor keeps its position,
// where the next record now stands.
void TADODataSet::Delete()
{
    CheckWritable();
    Cancel();
    if (FState != dsBrowse || Eof())
        return;
    ReadRest();
    FLastIdent = GetLocation();
    const TWriteColumn &key = WriteColumn(FIdentField);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :%3")
                            .arg(Quoted(UniqueTable), key.Quoted, key.KeyPlaceholder);
    try {
        FConnection->Run(sql, {{key.KeyPlaceholder, FRows[std::size_t(FRecNo)][FIdentField]}}, true).finish();
    } catch (const EDatabase &error) {
        ReportRecord(erDelete, true, QString::fromStdString(error.what()));
        throw;
    }
    FRows.erase(FRows.begin() + FRecNo);
    ReportRecord(erDelete, false, {});
}

void TADODataSet::DeleteRecords()
{
    First();
    // There is no Next here, as each Delete lets the following record move up to the cursor.
    while (GetActive() && !Eof())
        Delete();
}

void TADODataSet::Copy(int, int)
{}

void TADODataSet::GetRecords(const THandleRecord &handleRecord)
{
    // The destructor closes the data set even when the handler throws, and also when it was open
    // before the call, unless NoCloseAtBrowse is set.
    struct TCloseAfter
    {
        TADODataSet &DataSet;
        ~TCloseAfter()
        {
            if (!DataSet.NoCloseAtBrowse)
                DataSet.Close();
        }
    } closeAfter{*this};
    Open();
    for (First(); !Eof(); Next())
        handleRecord(*this);
}

// Moves the cursor to the first record and does not open: a closed data set has no records.
bool TADODataSet::HasRecords()
{
    First();
    return GetActive() && !Eof();
}

// The key of the current record; 0 stands for no record, which is why SetLocation and HasLocation
// ignore it.
int TADODataSet::GetLocation()
{
    return FIdentField < 0 ? 0 : Value(FIdentField).toInt();
}

void TADODataSet::SetLocation(int value)
{
    if (value != 0 && FIdentField >= 0 && (Eof() || value != GetLocation()))
        Locate({FFields[std::size_t(FIdentField)].Name}, {value});
}

// Looks for the key without moving the cursor, reading on only until it is found.
bool TADODataSet::HasLocation(int value)
{
    if (FState == dsInactive || FIdentField < 0 || value == 0)
        return false;
    if (!Eof() && GetLocation() == value)
        return true;
    for (int row = 0; HasRecord(row); ++row) {
        if (FRows[std::size_t(row)][FIdentField].toInt() == value)
            return true;
    }
    return false;
}

// An unchanged value causes no write. Within an edit only the edit row changes and posting is left
// to the caller; otherwise the value goes to the database at once.
void TADODataSet::WriteStd(int field, const QVariant &value)
{
    if (field < 0 || FState == dsInactive || Same(Value(field), value))
        return;
    if (CanPost()) {
        SetValue(field, value);
        return;
    }
    Edit();
    SetValue(field, value);
    Post();
}

int TADODataSet::GetMaster()
{
    return FMasterField < 0 ? 0 : Value(FMasterField).toInt();
}

void TADODataSet::SetMaster(int value)
{
    WriteStd(FMasterField, value);
}

QString TADODataSet::GetCaption()
{
    if (FState == dsInactive)
        return {};
    // Without a caption field the key in brackets serves as text, such as "[17]".
    if (FCaptionField < 0)
        return QStringLiteral("[%1]").arg(GetLocation());
    return Value(FCaptionField).toString();
}

void TADODataSet::SetCaption(const QString &value)
{
    WriteStd(FCaptionField, value.isEmpty() ? QVariant() : QVariant(value));
}

int TADODataSet::GetOrder()
{
    return FOrderField < 0 ? 0 : Value(FOrderField).toInt();
}

void TADODataSet::SetOrder(int value)
{
    WriteStd(FOrderField, value);
}

bool TADODataSet::GetActiveRec()
{
    if (FActiveField < 0)
        return true;
    // A record counts as active unless its field says otherwise; Null and a missing field both
    // mean active.
    const QVariant value = Value(FActiveField);
    return value.isNull() || value.toBool();
}

void TADODataSet::SetActiveRec(bool value)
{
    WriteStd(FActiveField, value);
}

QDateTime TADODataSet::GetTime()
{
    return FTimeField < 0 ? QDateTime() : Value(FTimeField).toDateTime();
}

void TADODataSet::SetTime(const QDateTime &value)
{
    WriteStd(FTimeField, value);
}

// Separates two kinds of nothing: an invalid value for an unknown field, a closed data set or no
// record, and Null for a field that is empty.
QVariant TADODataSet::GetFieldValue(const QString &name)
{
    const int field = FieldIndex(name);
    if (field < 0 || FState == dsInactive || (!CanPost() && Eof()))
        return {};
    const QVariant value = Value(field);
    if (!value.isValid() && FFields[std::size_t(field)].Calculated)
        return {};
    return value.isNull() ? VarNull() : value;
}

void TADODataSet::SetFieldValue(const QString &name, const QVariant &value)
{
    const int field = FieldIndex(name);
    if (field < 0)
        throw EDatabase(QStringLiteral("%1: Feld \"%2\" nicht gefunden").arg(FName, name));
    SetValue(field, value);
}

// Returns the key of the new record, or 0 if the key or caption field is missing or the text is
// empty. Order 0 places it before those numbered from 1.
int TADODataSet::AddCaption(const QString &value)
{
    if (FIdentField < 0 || FCaptionField < 0 || value.isEmpty())
        return 0;
    Append();
    SetValue(FCaptionField, value);
    if (FOrderField >= 0)
        SetValue(FOrderField, 0);
    Post();
    const int id = GetLocation();
    if (FOrderField >= 0) {
        ReOrder();
        // ReOrder runs the command again and leaves the cursor at the end, so the new record is
        // looked up by its key.
        SetLocation(id);
    }
    return id;
}

void TADODataSet::OrderFirst(int value)
{
    if (FOrderField < 0)
        return;
    SetLocation(value);
    if (GetOrder() == 1)
        return;
    // With the orders 1, 2, 3, 4, moving the third record first gives 0, 1, 2, 4 after sorting.
    // ReOrder makes that 1, 2, 3, 4 and leaves the last record unwritten.
    WriteStd(FOrderField, 0);
    ReOrder();
}

void TADODataSet::ReOrder()
{
    if (FOrderField < 0)
        return;
    // The numbers follow the order in which the command returns the rows, so it has to sort by the
    // order field for a changed number to take effect.
    Requery();
    int position = 1;
    for (First(); !Eof(); Next(), ++position) {
        if (GetOrder() != position)
            WriteStd(FOrderField, position);
    }
}
