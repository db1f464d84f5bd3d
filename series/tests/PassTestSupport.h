#pragma once

#include "database/tests/DataTestSupport.h"
#include "resultdb/Data.Types.h"

#include <QString>
#include <QVariant>

// A result database with the records of PassSampleRows, opened by the program's connection. On SQLite, or
// on the test process's MariaDB server when the fixture is made with mariaDb.
class PassDataBase : public DataBusTest
{
protected:
    // False when the database could not be made (the test is skipped then).
    bool MakeDataBase(bool mariaDb);
    void Run(const QString &sql);
    // The first value of the query on the program's connection.
    QVariant Scalar(const QString &sql);

    // Customer, project, inspection and body of the database: the selection of a database series.
    TSelectPath Selection;
};
