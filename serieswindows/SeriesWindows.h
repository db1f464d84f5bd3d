#pragma once

class TFormManager;

// Whether the program has a result database: its connection is open or a stored connection exists.
bool ResultDatabaseAvailable();

// Binds the series windows to their names: "Series.Data", the name the series commands start, to the
// database series when the program has a result database (ResultDatabaseAvailable), else to the express
// series; "Series.Expr" to the express series, the definition window "Series.Define", the options dialog
// "Series.Option" and the choice of an inspection "Inspect".
void RegisterSeriesForms(TFormManager &manager);
