#pragma once

#include "dbaccess/Db.Connection.h"

class TSchema;

// Creates the database of a schema on a connection: the schema's script in the connection's dialect,
// tables with their keys, indexes and seed rows, no views, run command by command. The commands that
// failed come back, each followed by " => " and its error; the others ran. EDatabase for Access, whose
// database files cannot be created on this system.
QStringList CreateDatabase(TAdoConnection &connection, TSchema &schema, const QString &name);
