#pragma once

#include "dbaccess/Db.Console.h"

class QWidget;

// The console engine on the result database: its SELECTs speak the dialect of the system the stored
// connection names.
class TDbConsoleEngine : public TSchemaConsole
{
public:
    using TSchemaConsole::TSchemaConsole;

protected:
    TDataBase GetDataBase() const override;
};

class TDbConsoleFactory
{
public:
    // A console window on the result database, owned by the application; its caption names the
    // database. Opens the program's connection; when that fails the error is shown and there is no
    // window (nullptr).
    static QWidget *CreateConsoleForm(const QString &name);
};
