/*
 * Makes a result database for a test, fills it with the sample records and points Selection at
 * them, after which Run and Scalar work on the same program connection.
 */
#include "series/tests/PassTestSupport.h"

#include "series/tests/PassSampleRows.h"
#include "testsupport/MariaDbServer.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

bool PassDataBase::MakeDataBase(bool mariaDb)
{
    // Counts over the whole process, so that SQLite tests get files of their own: Pass1, Pass2 and
    // so on.
    static int number = 0;
    TConnectInfo info;
    if (mariaDb) {
        if (!MariaDbSkipped().isEmpty())
            return false;
        info = MariaDbInfo(NewCatalog());
        info.Password = TMariaDbServer::Password();
        Logins = {{TMariaDbServer::User(), TMariaDbServer::Password()}};
    } else {
        info = SQLiteInfo(QStringLiteral("Pass%1").arg(++number));
        // A file left by an earlier run would already hold these records.
        QFile::remove(info.Source);
    }
    TDataMain::CreateDataBase(info);
    GetDataBuild().Open(info, QString());
    for (const QString &sql : PassSampleRows())
        Run(sql);
    Selection.SetItems(eCustomer, 1);
    Selection.SetItems(eProject, 1);
    Selection.SetItems(eInspection, 1);
    Selection.SetItems(eBody, 1);
    Selection.Entity = eBody;
    return true;
}

void PassDataBase::Run(const QString &sql)
{
    GetDataBuild().Connection().Execute(sql);
}

QVariant PassDataBase::Scalar(const QString &sql)
{
    QSqlQuery query(GetDataBuild().Connection().Database());
    // An empty result counts as a failure too.
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return {};
    }
    return query.value(0);
}
