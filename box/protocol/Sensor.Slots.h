#pragma once

#include "box/protocol/Sensor.Types.h"

#include <QString>

#include <functional>

// Repairs the Ident numbers of a box's slot table (the first count entries) in ascending slot order,
// each slot against the table repaired so far: a single measurement follows its occupied predecessor
// (or, as the first, precedes its successor); the slots of a sequence get the Ident most of them carry.
// Every change is told to log. A repair that would need an Ident above 255 raises ERangeError.
void CorrectSlots(TBelegung &table, int count, const std::function<void(const QString &line)> &log);
