/*
 * Ties a data set to a schema view by matching the names of the result's fields with the view's
 * columns. SetView makes the command text, so it comes before setting parameters and opening.
 * FieldsCreated, BindStdFields and UpdateColumn then take from the schema each field's type, its
 * standard role and the table column it is written to. Copy and CopySet rest on these roles: they
 * skip the key, replace the master and leave the writing to Post.
 */
#include "dbaccess/Db.SchemaDataSet.h"

#include "schema/Schema.Schema.h"

TSchemaAdoDataSet::TSchemaAdoDataSet(TAdoConnection &connection, const QString &name)
    : TSchemaAdoDataSetBase(connection, name), FCommand(connection.DataBase())
{}

TSchemaAdoDataSet::~TSchemaAdoDataSet()
{
    // Sent from the destructor's body, while the members and the base part still exist for the
    // listeners that get the pointer.
    TDbConsole::DelDataSet(this);
}

void TSchemaAdoDataSet::SetView(TSchemaView *view)
{
    Close();
    TSchemaAdoDataSetBase::SetView(view);
    SetName(view->Name());
    if (view->Unique())
        UniqueTable = view->Unique()->Name();
    CommandText = SqlCommand().Command(*view);
    // Announced last, so that listeners find the name, the view and the command already in place.
    TDbConsole::AddDataSet(this);
}

void TSchemaAdoDataSet::Post()
{
    TSchemaAdoDataSetBase::Post();
    // Reached only when the base class has posted without throwing; a failed post sends no notice.
    TDbConsole::UpdateData(this);
}

void TSchemaAdoDataSet::AddCalculated(TSetData setData, TGetData getData)
{
    FOnSetData = std::move(setData);
    FOnGetData = std::move(getData);
    Close();
    FieldsOutdated();
}

void TSchemaAdoDataSet::FieldsCreated()
{
    if (!FView)
        return;
    std::vector<TDataField> &fields = FieldList();
    // A view column bound to a schema field takes the column's type. A name the view does not
    // list, as a column selecting all fields brings it, takes the type of the unique table's
    // field. Other fields keep the type they came with.
    for (TDataField &field : fields) {
        const TSchemaColumn *column = FView->Columns().Find(field.Name);
        const TSchemaField *tableField =
            FView->Unique() ? FView->Unique()->Fields().Find(field.Name) : nullptr;
        if (column && column->Field())
            field.DataType = column->FieldType();
        else if (!column && tableField)
            field.DataType = TSchemaField::DataType(tableField);
    }
    // One handler is enough to get the calculated fields: without a getter they read as Null,
    // without a setter a written value is dropped.
    if (!FOnGetData && !FOnSetData)
        return;
    for (TSchemaColumn *column : FView->Columns()) {
        if (column->Calculated)
            fields.push_back({column->FieldName(), ftVariant, true});
    }
}

TSchemaColumn *TSchemaAdoDataSet::Column(int field) const
{
    return FView ? FView->Columns().Find(Fields()[std::size_t(field)].Name) : nullptr;
}

QVariant TSchemaAdoDataSet::CalculatedValue(int field)
{
    if (!FOnGetData)
        return {};
    const std::optional<QVariant> value = FOnGetData(Column(field));
    return value ? *value : QVariant();
}

void TSchemaAdoDataSet::SetCalculatedValue(int field, const QVariant &value)
{
    if (FOnSetData)
        FOnSetData(Column(field), value);
}

void TSchemaAdoDataSet::BindStdFields()
{
    TSchemaAdoDataSetBase::BindStdFields();
    if (!FView)
        return;
    // Cleared first, so that a role the view has no column for stays unbound at -1 instead of
    // keeping the base class's choice. If two columns share a class, the later one wins.
    FIdentField = FMasterField = FActiveField = FOrderField = FCaptionField = FTimeField = -1;
    for (TSchemaColumn *column : FView->Columns()) {
        const QString name = column->FieldName();
        switch (column->FieldStdClass()) {
        case sfcPrimary:
            FIdentField = BindField(name, ftInteger);
            break;
        case sfcMaster:
            FMasterField = BindField(name, ftInteger);
            break;
        case sfcActive:
            FActiveField = BindField(name, ftBoolean);
            break;
        case sfcOrder:
            FOrderField = BindField(name, ftInteger);
            break;
        case sfcLabel:
            FCaptionField = BindField(name, ftWideString);
            break;
        default:
            SetupLookup(column);
            break;
        }
    }
}

// An empty name means that the field has no column to be written to: calculated fields, functions,
// aggregates and fields of joined tables, for instance.
QString TSchemaAdoDataSet::UpdateColumn(int field) const
{
    const TDataField &dataField = Fields()[std::size_t(field)];
    if (!FView || !FView->Unique() || dataField.Calculated)
        return {};
    if (const TSchemaColumn *column = Column(field)) {
        if (column->Calculated || !column->Field() || column->Function_ != functNone ||
            column->Aggregate != aggNone)
            return {};
        return column->Field()->Table() == FView->Unique() ? column->Field()->Name() : QString();
    }
    // A column that selects all fields of the unique table brings them under their own names.
    const TSchemaField *tableField = FView->Unique()->Fields().Find(dataField.Name);
    return tableField ? tableField->Name() : QString();
}

void TSchemaAdoDataSet::SetParameter(const QString &name, const QVariant &value)
{
    if (name.isEmpty() || !NamesParameter(name))
        return;
    SetParamValue(name, value);
}

QString TSchemaAdoDataSet::StdParameterName(TSchemaStdFieldClass stdClass) const
{
    if (!FView)
        return {};
    // A view straight on a table takes its parameter from the column of that class; other views
    // take it from the first condition on a field of the class.
    if (FView->Source() == vsTable)
        return TSchemaViewSql::ParameterName(FView->FindColumn(stdClass));
    for (TSchemaWhere *where : FView->Wheres()) {
        if (where->Field && where->Field->IsStdClass(stdClass))
            return TSchemaViewSql::ParameterName(where->Parameter);
    }
    return {};
}

void TSchemaAdoDataSet::SetParameter(TSchemaStdFieldClass stdClass, const QVariant &value)
{
    SetParameter(StdParameterName(stdClass), value);
}

void TSchemaAdoDataSet::OpenWithId(int id)
{
    SetParameter(sfcPrimary, id);
    Open();
}

void TSchemaAdoDataSet::OpenWithMaster(int master)
{
    SetParameter(sfcMaster, master);
    Open();
}

void TSchemaAdoDataSet::OpenActiveWithMaster(int master, bool all)
{
    SetParameter(sfcActive, all);
    SetParameter(sfcMaster, master);
    Open();
}

bool TSchemaAdoDataSet::CanCopyField(int field) const
{
    return !Fields()[std::size_t(field)].Calculated && field != FIdentField;
}

void TSchemaAdoDataSet::Copy(int master, int sibling)
{
    // The values are read before Insert or Append makes the new record the current one.
    std::vector<std::pair<int, QVariant>> values;
    for (int i = 0; i < int(Fields().size()); ++i) {
        if (CanCopyField(i))
            values.emplace_back(i, Value(i));
    }
    if (sibling != 0) {
        SetLocation(sibling);
        Insert();
    } else {
        Append();
    }
    for (const auto &[field, value] : values) {
        if (!value.isNull())
            SetValue(field, value);
    }
    // Set after the loop, which has also copied the master of the source record.
    SetMaster(master);
}

void TSchemaAdoDataSet::CopySet(int master)
{
    Open();
    // The keys are collected before the first copy, so that the loop cannot run into records it
    // has added itself.
    std::vector<int> ids;
    for (First(); !Eof(); Next())
        ids.push_back(GetLocation());
    int position = 0;
    for (const int id : ids) {
        SetLocation(id);
        Copy(master, 0);
        SetOrder(++position);
        Post();
    }
}
