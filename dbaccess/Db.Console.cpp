/*
 * Drives a database console in which the user picks a source, then an item of it, and sees its SQL
 * and rows. A chosen item is turned into a view, a system rowset or a registered data set, and
 * Show hands the result to the console. Views and typed SQL share one data set, system rowsets
 * have their own, and registered data sets are shown as they stand. The view last opened is
 * remembered, because typed SQL may use its parameters. Registry events keep the item list and the
 * selected position in step with the registered data sets.
 */
#include "dbaccess/Db.Console.h"

#include "dbaccess/Db.DataSetRegistry.h"
#include "dbaccess/Db.SchemaDataSet.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.SqlCommand.h"
#include "schema/Schema.Tables.h"
#include "schema/Schema.ViewItems.h"

namespace {

// Names keep the list's order, so a row picked in the console is also the position ItemAt looks
// up.
template <class TList>
QStringList NamesOf(const TList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.At(i)->Name();
    return names;
}

// Null for a position outside the list, such as the -1 that stands for no selection; callers check
// for it.
template <class TList>
auto *ItemAt(const TList &list, int position)
{
    return position >= 0 && position < list.Count() ? list.At(position) : nullptr;
}

const TNamedObjectList<TSchemaAdoDataSetBase> &Registered()
{
    return TDataSetRegistry::Instance().List();
}

} // namespace

// The order is bound to TSource: SelectSource casts index + 1, so the first name stands for
// TSource(1).
QStringList TSchemaConsole::SourceNames()
{
    return {QStringLiteral("Datenmengen"), QStringLiteral("Tabellen"), QStringLiteral("Sichten"),
            QStringLiteral("Lookups"), QStringLiteral("System")};
}

TSchemaConsole::TSchemaConsole(TSchema &schema, IConsole &console, TAdoConnection &connection)
    : FSchema(schema), FConsole(console), FDataBase(connection.DataBase()),
      FDataSet(std::make_unique<TSchemaAdoDataSetBase>(connection, QStringLiteral("Console"))),
      FSysDataSet(std::make_unique<TADODataSet>(connection, QStringLiteral("System")))
{
    FConsole.SetSourceItems(SourceNames());
    // The registry subscribes first, so the handlers below see it changed already.
    TDataSetRegistry::Instance();
    // The destructor unsubscribes by index, so the order here must match it. The handlers capture
    // this and must not outlive the console.
    FSubscriptions = {
        TConAddDataSet::Subscribe([this](TSchemaAdoDataSetBase *) { DataSetAdded(); }),
        TConDelDataSet::Subscribe([this](TSchemaAdoDataSetBase *) { DataSetRemoved(); }),
        TConTrackData::Subscribe([this](TSchemaAdoDataSetBase *dataSet) { DataSetTracked(dataSet); }),
        TConUpdateData::Subscribe([this](TSchemaAdoDataSetBase *dataSet) { DataUpdated(dataSet); }),
    };
}

TSchemaConsole::~TSchemaConsole()
{
    TConAddDataSet::Unsubscribe(FSubscriptions[0]);
    TConDelDataSet::Unsubscribe(FSubscriptions[1]);
    TConTrackData::Unsubscribe(FSubscriptions[2]);
    TConUpdateData::Unsubscribe(FSubscriptions[3]);
}

// Each list must keep the order in which OpenItem resolves a position.
QStringList TSchemaConsole::ItemNames() const
{
    switch (FSource) {
    case sDataSets: {
        QStringList names;
        Registered().AssignTo(names);
        return names;
    }
    case sTables:
        return NamesOf(FSchema.Tables());
    case sViews:
        return NamesOf(FSchema.Views());
    case sLookups:
        return NamesOf(FSchema.LUTs());
    case sSystem:
        return TSchemaRowsets::Names();
    case sNone:
        break;
    }
    return {};
}

void TSchemaConsole::SelectSource(int index)
{
    // With five names, index 4 gives TSource(5), while -1 or 5 gives sNone, which empties the item
    // list.
    FSource = index >= 0 && index < SourceNames().size() ? TSource(index + 1) : sNone;
    FConsole.SetTableItems(ItemNames());
    if (FSource == sNone)
        return;
    FConsole.SetTableIndex(Position());
    // Views are not run on merely choosing the source; one opens when it is picked in SelectTable.
    if (FSource == sViews || (FSource == sDataSets && Registered().GetCount() == 0))
        return;
    OpenItem();
}

void TSchemaConsole::SelectTable(int index)
{
    if (FSource == sNone)
        return;
    // Stored first, since OpenItem reads the position from there.
    Position() = index;
    OpenItem();
}

void TSchemaConsole::OpenItem()
{
    const int position = Position();
    switch (FSource) {
    case sDataSets:
        if (position >= 0 && position < Registered().GetCount()) {
            TSchemaAdoDataSetBase *dataSet = Registered().GetObject(position);
            FView = dataSet->View();
            // Not reopened: the data set belongs to other code and keeps its current rows and
            // state.
            Show(*dataSet, false);
        }
        break;
    case sTables:
        // The table views are built one per table, under the table's name.
        if (const TSchemaTable *table = ItemAt(FSchema.Tables(), position))
            OpenView(FSchema.TableViews().Find(table->Name()));
        break;
    case sViews:
        OpenView(ItemAt(FSchema.Views(), position));
        break;
    case sLookups:
        if (const TSchemaTable *table = ItemAt(FSchema.LUTs(), position))
            OpenView(FSchema.LutViews().Find(table->Name()));
        break;
    case sSystem:
        // The row is cast to TSystem, so the rowset names must follow the order of that enum.
        if (position >= 0 && position < TSchemaRowsets::Names().size())
            OpenSystem(TSystem(position));
        break;
    case sNone:
        break;
    }
}

void TSchemaConsole::OpenView(TSchemaView *view)
{
    if (!view)
        return;
    FView = view;
    // The data set is shared with the previous view and with typed SQL, so it is closed before its
    // view and command change.
    FDataSet->Close();
    FDataSet->SetView(view);
    if (!FSqlSelect || FSqlSelect->Sql().DataBase() != GetDataBase())
        FSqlSelect = std::make_unique<TSchemaSqlCommand>(GetDataBase());
    FDataSet->CommandText = FSqlSelect->Command(*view);
    // Set before the parameters are asked for, so the command is visible even when the user
    // cancels and nothing is opened.
    FConsole.SetSqlText(FDataSet->CommandText);
    if (view->Parameters().Count() > 0 && !FConsole.EditParameters(*FDataSet, *view))
        return;
    Show(*FDataSet, true);
}

void TSchemaConsole::OpenSystem(TSystem system)
{
    // Without this, SQL typed later would be checked against the parameters of the view opened
    // before.
    FView = nullptr;
    FSysDataSet->Close();
    FSysDataSet->CommandText = TSchemaRowsets::Sql(GetDataBase(), system);
    if (FSysDataSet->CommandText.isEmpty()) {
        // Nothing of the catalogue can be read on this system: the rowset stays empty.
        FConsole.SetSqlText(QString());
        FConsole.ShowDataSet(FSysDataSet.get());
        return;
    }
    Show(*FSysDataSet, true);
}

// Only a parameter that has no value yet and whose placeholder occurs in the text counts, so SQL
// that uses none of them runs without a prompt.
bool TSchemaConsole::HasParameters(const QString &sql) const
{
    if (!FView)
        return false;
    for (TSchemaParameter *parameter : FView->Parameters()) {
        if (parameter->Value.isNull() && sql.contains(u':' + TSchemaViewSql::ParameterName(parameter)))
            return true;
    }
    return false;
}

void TSchemaConsole::OpenSQL()
{
    FDataSet->Close();
    FDataSet->CommandText = FConsole.GetSqlText();
    // FView may be dereferenced here because HasParameters is false when there is no view.
    if (HasParameters(FDataSet->CommandText) && !FConsole.EditParameters(*FDataSet, *FView))
        return;
    Show(*FDataSet, true);
}

void TSchemaConsole::Show(TADODataSet &dataSet, bool reopen)
{
    if (TAdoLogHandler *handler = TAdoLogHandler::Current())
        handler->LogConsole();
    if (reopen) {
        try {
            dataSet.Open();
        } catch (...) {
            // The grid must not keep showing rows of a data set that failed to open.
            FConsole.ShowDataSet(nullptr);
            // The caller still gets the error, and the SQL text in the console stays as it was.
            throw;
        }
    }
    FConsole.SetSqlText(dataSet.CommandText);
    FConsole.ShowDataSet(&dataSet);
}

void TSchemaConsole::DataSetAdded()
{
    if (FSource != sDataSets)
        return;
    FConsole.SetTableItems(ItemNames());
    // A reference, so the shift below changes the stored selection: with 2 selected, an insertion
    // at 1 makes it 3, and one at 4 leaves it.
    int &position = Position();
    // The selected data set stays selected when the new one comes before it.
    if (position >= TDataSetRegistry::Instance().LastAdded() && position + 1 < Registered().GetCount())
        ++position;
    FConsole.SetTableIndex(position);
}

void TSchemaConsole::DataSetRemoved()
{
    const int removed = TDataSetRegistry::Instance().LastRemoved();
    if (FSource != sDataSets || removed < 0)
        return;
    FConsole.SetTableItems(ItemNames());
    int &position = Position();
    // With 3 selected, removing 1 moves the selection to 2 and removing 4 leaves it. Removing 3
    // itself, or the last data set left, clears selection and grid, so the grid does not hold on
    // to a removed data set.
    if (Registered().GetCount() > 0 && removed != position) {
        if (position > removed)
            --position;
    } else {
        position = -1;
        FConsole.ShowDataSet(nullptr);
    }
    FConsole.SetTableIndex(position);
}

void TSchemaConsole::DataSetTracked(TSchemaAdoDataSetBase *dataSet)
{
    if (FSource != sDataSets)
        return;
    const int position = Registered().IndexOfObject(dataSet);
    // A data set that is not registered has no row to select.
    if (position < 0)
        return;
    Position() = position;
    FConsole.SetTableIndex(position);
    OpenItem();
}

// A data set that posted into the table shown refreshes it.
void TSchemaConsole::DataUpdated(TSchemaAdoDataSetBase *dataSet)
{
    if (FSource != sTables)
        return;
    // The refresh runs through OpenItem, which builds the table view's command anew and puts it in
    // place of any SQL typed meanwhile.
    const TSchemaTable *table = ItemAt(FSchema.Tables(), Position());
    if (table && dataSet->UniqueTable.compare(table->Name(), Qt::CaseInsensitive) == 0)
        OpenItem();
}
