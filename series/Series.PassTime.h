#pragma once

#include "schema/Schema.Views.h"

#include <QDateTime>

class TSchemaDataSet;

// Pass times are unique in the result database, and some databases keep them in whole seconds only: a
// pass prepared in the same second as another one would be refused. A pass therefore takes its time at
// whole seconds, moved on to the next second no other pass holds.

// The view of the passes that have one time (its parameter), their ids only.
TSchemaViewFactory::TViewSpec PassTimeView();

// wanted at whole seconds, or the first later second that no pass but pass holds; passesAtTime is a
// data set of PassTimeView.
QDateTime FreePassTime(TSchemaDataSet &passesAtTime, int pass,
                       const QDateTime &wanted = QDateTime::currentDateTime());
