#pragma once

#include "schema/Schema.SqlCommand.h"
#include "schema/Schema.Visitor.h"

#include <functional>

// The script that creates a new database from a schema model, in the dialect of the target system:
// the database lines, per table its CREATE TABLE with the constraints, its indexes and its seed rows,
// and the views at the end. ExecuteDDL hands the script's commands one by one to the caller, who runs
// them and decides what a failing one means.

class TSchemaCreateSql : public TSchemaVisitor
{
public:
    using TExecCommand = std::function<void(const QString &command)>;

    // The visitor's options are options plus lookup tables first and no classes, lookups, help objects
    // or properties; NoVisitViews leaves the views out.
    TSchemaCreateSql(const QString &dbName, TDataBase dataBase, TSchemaVistitOptions options);
    ~TSchemaCreateSql() override;

    // The finished script, one line per entry; valid until the next BuildScript. ESchema for a field type
    // without SQL name.
    const QStringList &BuildScript(TSchema &schema, bool blankLines);
    int CommandCount();
    // Calls execCommand once per command in script order, without the command's final semicolon.
    void ExecuteDDL(const TExecCommand &execCommand);
    // The single commands of the script.
    const QStringList &Commands();

    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;
    void Visit(TSchemaField &field) override;
    void Visit(TSchemaForeign &foreign) override;
    void Visit(TSchemaIndex &index) override;
    void Visit(TSchemaRecord &record) override;
    void Visit(TSchemaView &view) override;

private:
    void FinishTable();
    // The SQL literal of a value for a field of that type.
    QString Literal(const QVariant &value, TFieldType fieldType) const;
    QString ActionWord(TSchemaForeignAction action) const;

    std::unique_ptr<TSchemaSql> FSchemaSql;
    TSchemaSqlCommand FCommand;
    QString FDbName;
    bool FBlankLines = false;
    QStringList FSchemaScript;
    QStringList FTableScript;
    QStringList FConstrScript;
    QStringList FIndexScript;
    QStringList FValueScript;
    QStringList FViewScript;
    QStringList FExecList;
    bool FExecListBuilt = false;
};
