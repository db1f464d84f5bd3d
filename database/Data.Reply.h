#pragma once

#include <QString>

// Replication: all table data of the result database copied to and from a table-data document. Both
// directions leave the program's connection closed, also when it was open before, and the schema's
// example rows empty. Errors of the database and of the files pass to the caller. Main thread only.

class TDataConnect;
class TDataSystem;
class TSchema;

class TDataReply
{
public:
    TDataReply(TDataConnect &connect, TDataSystem &system);

    // The data of the open database, else of the stored connection, into the file; the number of rows
    // saved.
    int SaveDataToXml(const QString &fileName);
    // The rows of the file into the open database, else the stored connection's, replacing all its data
    // (Db.DataImport.h): the whole file is checked before anything is deleted, and a failure leaves the
    // database as it was where its driver has transactions; the number of rows loaded. A table the file
    // lacks ends up empty.
    int LoadDataFromXml(const QString &fileName);

private:
    int FetchData();
    void WriteXml(const QString &fileName);
    int StoreData(const QString &fileName);
    TSchema &Schema() const;

    TDataConnect &FConnect;
    TDataSystem &FSystem;
};
