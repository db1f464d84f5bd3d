#pragma once

#include "measurement/Files.Types.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Types.h"

#include <QByteArray>
#include <QString>

class TRule;

// A measurement as an upload files it, for the file tests, the fuzz targets and their seeds and the
// benchmarks: rows of force digits (1/16 N) from the box with travel digits beside all but the last
// row, one present box slot per row (at most five), every property and a remark, evaluated by the
// rule. Its limits stay those of the standard.
namespace MeasSample {

// The force digits of row r: a pulse of (150 + 20 r) N over a quiet line, samples 4 ms apart.
TSamples ForceDigits(int r, int count);
// Box slot i (0-based) as an upload fills it; the first row was measured in the first hour of a day.
TSenItem Slot(int i);

// Without travel no row has travel digits, so that a document of the longest rows holds five of them.
enum class TTravel
{
    Beside,
    None
};
void Fill(TRule &rule, TRows &rows, int rowCount, int samplesPerRow = 300, TTravel travel = TTravel::Beside);
// The same, and the file linked to an entry of the result database.
void Fill(IMeasFile &file, TRows &rows, int rowCount, int samplesPerRow = 300,
          TTravel travel = TTravel::Beside);

// Evaluates the rows as the measurement document does.
void Evaluate(TRule &rule, TRows &rows);

// The records of a rule as the tagged file stores them.
QByteArray PropBytes(const TRule &rule);
QByteArray LimitBytes(const TRule &rule);
QByteArray ResBytes(const TRule &rule);

// The bytes of a file, empty when it cannot be read; a file of these bytes.
QByteArray FileBytes(const QString &path);
void PutFile(const QString &path, const QByteArray &bytes);

// The temporary folder of programs that run without the test environment (the fuzz targets, their
// seeds, the benchmarks): it holds their files and the registry hives, which the rules read their
// defaults from, so it must be asked for before the first rule is made. Made on first use, removed
// when the program ends.
const QString &WorkFolder();
QString WorkPath(const char *name);

} // namespace MeasSample
