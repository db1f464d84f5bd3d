#include "database/Data.Reply.h"

#include "database/Data.Connect.h"
#include "dbaccess/Db.DataImport.h"
#include "dbaccess/Db.DataStock.h"
#include "dbaccess/Db.DataXml.h"

#include <QCoreApplication>

#include <functional>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Data.Reply", text);
}

void Log(const QString &text)
{
    TDbLogger::LogMessage(ldtOther, text, 0);
}

// The example rows of every table go: the next document starts from none, and the rows of a large
// database do not stay in the program's schema.
void ClearStock(TSchema &schema)
{
    for (TSchemaTable *table : schema.Tables())
        table->ClearExamples();
}

// Runs work on the opened connection and closes it in every case.
int OnConnection(TDataConnect &connect, const std::function<int(TAdoConnection &)> &work)
{
    try {
        connect.Open();
        const int records = work(connect.Connection());
        connect.Close();
        return records;
    } catch (...) {
        connect.Close();
        throw;
    }
}

} // namespace

TDataReply::TDataReply(TDataConnect &connect, TDataSystem &system) : FConnect(connect), FSystem(system)
{}

TSchema &TDataReply::Schema() const
{
    return FSystem.Schema();
}

int TDataReply::SaveDataToXml(const QString &fileName)
{
    Log(Tr("Save Data to XML"));
    int records = 0;
    try {
        records = FetchData();
        WriteXml(fileName);
    } catch (...) {
        ClearStock(Schema());
        throw;
    }
    ClearStock(Schema());
    Log(Tr("%1 Datasets saved").arg(records));
    return records;
}

int TDataReply::LoadDataFromXml(const QString &fileName)
{
    Log(Tr("Load Data from XML"));
    const int records = StoreData(fileName);
    Log(Tr("%1 Datasets loaded").arg(records));
    return records;
}

int TDataReply::FetchData()
{
    return OnConnection(FConnect, [&](TAdoConnection &connection) {
        Log(Tr("Fetch Data"));
        TSchemaGetDataStock fetch(Schema(), connection);
        fetch.Execute();
        return fetch.Records;
    });
}

void TDataReply::WriteXml(const QString &fileName)
{
    TSchema &schema = Schema();
    // Display texts are not part of table data: none are invented while the document is written.
    const TAutoTitle autoTitle = schema.AutoTitle;
    schema.AutoTitle = atNone;
    try {
        TSchemaToXml toXml;
        toXml.SetVisitor(std::make_unique<TVisitSchemaDataToXml>(toXml));
        toXml.WriteXmlDoc(schema);
        toXml.Writer().SaveToFile(fileName);
    } catch (...) {
        schema.AutoTitle = autoTitle;
        throw;
    }
    schema.AutoTitle = autoTitle;
}

int TDataReply::StoreData(const QString &fileName)
{
    return OnConnection(FConnect, [&](TAdoConnection &connection) {
        Log(Tr("Store Data"));
        // The rows go from the file into the database as they are read: a large document never stands
        // in the program's memory as a whole.
        TSchemaImportDataStock store(Schema(), connection, fileName);
        store.Execute();
        return store.Records;
    });
}
