#include "series/tests/PassTestSupport.h"

#include "testsupport/MariaDbServer.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

bool PassDataBase::MakeDataBase(bool mariaDb)
{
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
        QFile::remove(info.Source);
    }
    TDataMain::CreateDataBase(info);
    GetDataBuild().Open(info, QString());
    for (const char *sql : {
             "INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde')",
             "INSERT INTO Project (Id, Customer, Label) VALUES (1, 1, 'Projekt')",
             "INSERT INTO BodyType (Id, Label) VALUES (1, 'Waggon')",
             "INSERT INTO Body (Id, Project, BodyType, Label) VALUES (1, 1, 1, 'Wagen 1')",
             "INSERT INTO Location (Id, BodyType, Position, Label) VALUES (1, 1, 1, 'Tür 1'), (2, 1, 2, 'Tür "
             "2')",
             "INSERT INTO Unit (Id, Body, Location, Position, Label, ScannerCode, SerialNumber) "
             "VALUES (1, 1, 1, 1, 'U1', 'U-1', 'SN-U1'), (2, 1, 2, 2, 'U2', NULL, NULL)",
             "INSERT INTO Inspection (Id, Project, Label) VALUES (1, 1, 'Prüfung')",
             "INSERT INTO Used (Id, Inspection, Location) VALUES (1, 1, 1), (2, 1, 2)",
             "INSERT INTO Point (Id, Inspection, Position, Label, `Key`) VALUES (1, 1, 1, 'P1', 'K1'), "
             "(2, 1, 2, 'P2', 'K2')",
             "INSERT INTO Operator (Id, Label) VALUES (1, 'Paul Prüfer')",
         })
        Run(QString::fromUtf8(sql));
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
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return {};
    }
    return query.value(0);
}
