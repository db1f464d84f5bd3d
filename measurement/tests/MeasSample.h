#pragma once

#include "measurement/Files.Types.h"
#include "measurement/Rows.h"

// A measurement as an upload files it, for the file tests, the fuzz seeds and the benchmark: rows of
// force digits (1/16 N) from the box with travel digits beside all but the last row, one present box
// slot per row (at most five), every property and a remark, evaluated by the file's rule.
namespace MeasSample {

// The force digits of row r: a pulse of (150 + 20 r) N over a quiet line, samples 4 ms apart.
TSamples ForceDigits(int r, int count);

void Fill(TQzFile &file, TRows &rows, int rowCount, int samplesPerRow);

// Evaluates the rows as the measurement document does.
void Evaluate(TRule &rule, TRows &rows);

// The temporary folder of programs that run without the test environment (the fuzz target, its
// seeds, the benchmark): it holds their files and the registry hives, which the rules read their
// defaults from, so it must be asked for before the first rule is made. Made on first use, removed
// when the program ends.
const QString &WorkFolder();
QString WorkPath(const char *name);

} // namespace MeasSample
