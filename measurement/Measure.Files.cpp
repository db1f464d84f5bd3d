/*
 * Writes the measurement document as tab-separated text sections. SaveToTextFile checks the data
 * step and the number of sample lines before it opens the file, then calls one function per chosen
 * section, in a fixed order. These functions hand their lines to one TTextLines, which encodes and
 * gathers them and passes them on in pieces. A failed write or commit ends in RaiseWriteError, and
 * because only the final commit puts the new file in place, an exception on the way leaves an old
 * file as it was.
 */
#include "measurement/Measure.Files.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/DeviceWrite.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/PropList.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Measure.Files", text);
}

constexpr int MaxSlots = 5;
// The rows of a spreadsheet table: more sample lines could not be shown.
constexpr int MaxDataLines = 1048576;

// Failures of writing the file.
[[noreturn]] void RaiseWriteError(const QSaveFile &file)
{
    // The message names the file without its folder; the system's reason travels as the nested
    // EWriteError. Call it right after the failed operation, while errorString still tells of it.
    throw EMorvellant(
        tr("Die Datei \"%1\" konnte nicht gespeichert werden.").arg(QFileInfo(file.fileName()).fileName()),
        std::make_exception_ptr(EWriteError(file.errorString())));
}

// The lines of the export, each ended by CR LF, written to the file in pieces as they come.
class TTextLines
{
public:
    explicit TTextLines(QSaveFile &file) : FFile(file) {}

    void Section(const QString &name) { Line(QLatin1Char('[') + name + QLatin1Char(']')); }
    void Line(const QString &line)
    {
        FPiece += StringToWin1252(line);
        FPiece += "\r\n";
        if (FPiece.size() >= PieceSize)
            Flush();
    }
    void Pair(const char *name, const QString &value)
    {
        Line(QLatin1String(name) + QLatin1Char('\t') + value);
    }
    void Flush()
    {
        // The piece is emptied only after it was written. The caller has to flush once more at the
        // end, since a rest below 65536 bytes stays in memory.
        if (!WriteAll(FFile, FPiece))
            RaiseWriteError(FFile);
        FPiece.clear();
    }

private:
    static constexpr qsizetype PieceSize = 1 << 16;
    QSaveFile &FFile;
    QByteArray FPiece;
};

// The index of the last sample line: the steps from Tmin to Tmax, -1 for none. EMorvellant when the
// lines would be more than a spreadsheet shows, or the times no numbers.
int LastDataLine(const TRule &rule, int step)
{
    const double steps = (rule.Limit.Bas.Tmax - rule.Limit.Bas.Tmin) * 1000 / step;
    if (!(steps < MaxDataLines - 0.5))
        throw EMorvellant(tr("Der Datenexport ergäbe mehr als %1 Zeilen, so viele zeigt keine Tabelle. Bitte "
                             "vergrößern Sie die Schrittweite in den Optionen.")
                              .arg(MaxDataLines));
    // A Tmax far below Tmin is cut to -1 before the rounding, so the conversion to int cannot
    // overflow and the data loop runs zero times.
    return steps < -1 ? -1 : Round<int>(steps);
}

// " 0.000" for values from 0 up, "-0.000" below, with the user's decimal separator.
QString TimeText(double seconds)
{
    const QString digits = QLocale().toString(std::fabs(seconds), 'f', 3);
    // The sign comes from the unrounded value, so -0.0004 gives "-0.000".
    return (seconds < 0 ? QLatin1Char('-') : QLatin1Char(' ')) + digits;
}

void Header(TTextLines &lines)
{
    lines.Section(QStringLiteral("Header"));
    lines.Pair("App", QStringLiteral("Morvellant"));
    lines.Pair("Version", ProgramVersionText());
    lines.Pair("by", QStringLiteral("Quarnetix GmbH"));
    lines.Pair("Export", QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void Company(TTextLines &lines, const TMeasOptions &options)
{
    lines.Section(QStringLiteral("Company"));
    for (const QString &info : options.User.Info)
        if (!info.isEmpty())
            lines.Line(info);
}

void Properties(TTextLines &lines, TPropList &list)
{
    // The remark as plain text.
    list.Remove(QStringLiteral("Note"));
    // The old Note has to go before PlainNote takes its name, or the removal would hit the plain
    // text.
    list.Rename(QStringLiteral("PlainNote"), QStringLiteral("Note"));
    lines.Section(QStringLiteral("Properties"));
    for (const auto &item : list)
        lines.Line(item->Name() + QLatin1Char('\t') + item->Value());
}

void Sensors(TTextLines &lines, const TRule &rule)
{
    // Sections are numbered by slot, so a gap stays visible: slots 1 and 3 give Measure 1 and
    // Measure 3. Each ends with its own empty line, and with no slot present nothing is written.
    for (int n = 1; n <= MaxSlots; ++n) {
        const TSenItem &slot = rule.Sen[n - 1];
        if (!slot.Info.Present)
            continue;
        lines.Section(QStringLiteral("Measure %1").arg(n));
        lines.Pair("ID", MessIndexToStr(slot.Ergebnis.ID));
        lines.Pair("Time", ZeitToStr(slot.Ergebnis.Zeitpunkt, false));
        lines.Pair("Cal", DatumToStr(slot.Ergebnis.CalDate, false));
        lines.Pair("Sensor", IdToStr(slot.Ergebnis.Sensor, false));
        lines.Pair("Box", IdToStr(slot.Info.Version.BoxID, false));
        lines.Line(QString());
    }
}

void Results(TTextLines &lines, const TRule &rule, const TResults &results)
{
    lines.Section(QStringLiteral("Results"));
    // A rating other than fGood, an undefined one included, is written as false.
    lines.Pair("Ok", rule.Valid == fGood ? QStringLiteral("true") : QStringLiteral("false"));
    QString header = QStringLiteral("Var");
    for (int c = 0; c < results.ColCount(); ++c)
        header += QLatin1Char('\t') + results.Col(c).FName;
    lines.Line(header);
    for (int r = 0; r < results.RowCount(); ++r) {
        QString line = results.Row(r).FName;
        for (int c = 0; c < results.ColCount(); ++c)
            line += QLatin1Char('\t') + results.Cell(c, r).Text();
        lines.Line(line);
    }
}

void Data(TTextLines &lines, const TRule &rule, const TRows &rows, int step, int last)
{
    lines.Section(QStringLiteral("Data"));
    QString header = QStringLiteral("Count\tTime");
    // Pointers into rows, so rows must not change until the last line is written. Rows without a
    // force channel get no column but keep their number.
    std::vector<const TRow *> measured;
    for (int n = 0; n < rows.Count(); ++n) {
        const TRow &row = rows[n];
        if (!TRowType::Exists(&row.F()))
            continue;
        measured.push_back(&row);
        header += TRowType::Exists(row.S()) ? QStringLiteral("\tMeas%1\tPos%1").arg(n + 1)
                                            : QStringLiteral("\tMeas%1").arg(n + 1);
    }
    lines.Line(header);
    const double t0 = rule.Limit.Bas.Tmin;
    for (int i = 0; i <= last; ++i) {
        // Computed from the index rather than summed up, so rounding errors do not grow; the cast
        // makes the product a double, which cannot overflow as an int would.
        const double t = t0 + double(step) * i / 1000;
        QString line = QString::number(i + 1) + QLatin1Char('\t') + TimeText(t);
        for (const TRow *row : measured) {
            line += QLatin1Char('\t') + FloatToStrPrec(4, 1, row->F().Value(t));
            if (TRowType::Exists(row->S()))
                line += QLatin1Char('\t') + FloatToStrPrec(4, 0, row->S()->Value(t));
        }
        lines.Line(line);
    }
}

} // namespace

void TMeasureFile::SaveToTextFile(const QString &fileName, const TResults &results,
                                  const TMeasOptions &options)
{
    const TExpFlags &flags = options.ExpFlags;
    const TRule &rule = Rule();
    int lastLine = -1;
    if (flags.contains(efData)) {
        // Checked first because LastDataLine divides by the step; both refusals come before the
        // file is opened.
        if (options.ExpDelta <= 0)
            throw EMorvellant(
                tr("Die Schrittweite des Datenexports ist %1 ms; sie muss größer als 0 ms sein. Bitte "
                   "stellen Sie die Schrittweite in den Optionen ein.")
                    .arg(options.ExpDelta));
        lastLine = LastDataLine(rule, options.ExpDelta);
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseWriteError(file);
    // Every section but the data is followed by an empty line.
    TTextLines lines(file);
    if (flags.contains(efHeader)) {
        Header(lines);
        lines.Line(QString());
    }
    if (flags.contains(efCompany)) {
        Company(lines, options);
        lines.Line(QString());
    }
    if (flags.contains(efProperties)) {
        TPropList list;
        GetPropList(list);
        Properties(lines, list);
        lines.Line(QString());
    }
    if (flags.contains(efSensor))
        Sensors(lines, rule);
    if (flags.contains(efResults)) {
        Results(lines, rule, results);
        lines.Line(QString());
    }
    if (flags.contains(efData))
        Data(lines, rule, Rows(), options.ExpDelta, lastLine);
    lines.Flush();
    if (!file.commit())
        RaiseWriteError(file);
}
