#pragma once

#include "serieswindows/Series.Form.h"

#include <QPointer>

#include <functional>

class TFormManager;

// Whether the program has a result database: its connection is open or a stored connection exists.
bool ResultDatabaseAvailable();

// What the series windows are wired to, kept by the one who puts the program together: what each series
// window is made with (the main window it reads, whether the main box keeps measurements, the program's
// options), what is done with each series window made (the program connects the main window's signals to
// it) and the series window made last while it lives, whose options the options dialog edits. It outlives
// the registration's form manager. Main thread only.
struct TSeriesLinks
{
    TSeriesProgram Program;
    std::function<void(TFormSeries &series)> OnOpened;
    QPointer<TFormSeries> Open;
};

// Binds the series windows to their names: "Series.Data", the name the series commands start, to the
// database series when the program has a result database (ResultDatabaseAvailable), else to the express
// series; "Series.Expr" to the express series, the definition window "Series.Define", the options dialog
// "Series.Option" and the choice of an inspection "Inspect". The series windows made get links' Program
// and go through OpenedSeries.
void RegisterSeriesForms(TFormManager &manager, TSeriesLinks &links);
// Makes series the open one of links and hands it to links' OnOpened; answers it.
TFormSeries *OpenedSeries(TSeriesLinks &links, TFormSeries *series);
