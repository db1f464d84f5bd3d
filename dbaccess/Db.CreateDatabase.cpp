/*
 * Turns a schema into DDL commands and runs them one by one, collecting each refused command with
 * its error text.
 */
#include "dbaccess/Db.CreateDatabase.h"

#include "schema/Schema.CreateSql.h"

QStringList CreateDatabase(TAdoConnection &connection, TSchema &schema, const QString &name)
{
    if (connection.DataBase() == dbAccess)
        throw EDatabase(QStringLiteral("Access-Datenbanken können auf diesem System nicht angelegt werden"));
    TSchemaCreateSql create(name, connection.DataBase(), {NoVisitViews});
    create.BuildScript(schema, false);
    QStringList failures;
    create.ExecuteDDL([&](const QString &command) {
        // Caught inside the callback, so one refused command does not stop those after it.
        try {
            connection.Execute(command);
        } catch (const EDatabase &error) {
            failures << command + QStringLiteral(" => ") + QString::fromUtf8(error.what());
        }
    });
    return failures;
}
