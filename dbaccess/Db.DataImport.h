#pragma once

#include "dbaccess/Db.DataStock.h"

#include <QSet>
#include <QString>

// A table-data document stored in place of a database's data, its rows streamed from the file and never
// held: the document is read once to check it whole before anything is deleted, then again (once more
// for each table whose document order puts it before a table it refers to) to store its rows as
// TSchemaSetDataStock stores example rows, emptying and filling in one transaction. Tables the document
// lacks are emptied. Main thread only.
class TSchemaImportDataStock : public TSchemaSetDataStock
{
public:
    TSchemaImportDataStock(TSchema &schema, TAdoConnection &connection, const QString &fileName);

    // First the check: ESchema for what the reading of table-data documents refuses, a table the
    // database does not have or whose rows the program keeps itself (lookup tables, the header), another
    // element where a table belongs, a table twice, a key twice in a table or not a whole number, a
    // text longer than its field or a number outside its field's range, a required value missing and a
    // reference to a row the document does not hold; its message says that the database is untouched.
    // Then the store: EDatabase when the database refuses a row, the database as it was where the driver
    // has transactions.
    void Execute() override;

private:
    class TCheck;
    class TStore;

    QString FFileName;
};
