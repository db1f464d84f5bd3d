/*
 * Builds the text lines of a measurement's results and puts them into an export file by rewriting
 * that file as a whole. The manual and the upload export each settle a path, then share
 * ExportResults, which collects encoded lines in FLines and writes them behind the part of the old
 * file that stays. A TResultFile lives on between exports, because the name, position and bytes it
 * remembers decide in PlaceLines whether lines are overwritten or appended. Within one export
 * OpenFile must run before PlaceLines, and the separator must be set before a line is built.
 */
#include "measurement/Result.Export.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/DeviceWrite.h"
#include "foundation/base/Global.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Result.Export", text);
}

QChar Separator(const TExportOptions &options)
{
    // Q-DAS has a fixed separator; the ValSeperator setting counts for CSV alone.
    if (options.Format == expQDAS)
        return QChar(15);
    switch (options.ValSeperator) {
    case esComma:
        return QLatin1Char(',');
    case esTab:
        return QLatin1Char('\t');
    case esPipe:
        return QLatin1Char('|');
    case esSemicolon:
        // Leaves the switch for the common return, so that a value outside the enumeration also
        // gives a semicolon.
        break;
    }
    return QLatin1Char(';');
}

TFileFormat ExportFormat(const TExportOptions &options)
{
    return options.Format == expQDAS ? ftQdas : ftCsv;
}

// The message must hold %1 for the file name and be marked with the context that tr looks up. The
// system's own error text travels along as the nested exception.
[[noreturn]] void RaiseFileError(const char *message, const QFileDevice &file)
{
    throw EMorvellant(tr(message).arg(file.fileName()),
                      std::make_exception_ptr(Exception(file.errorString())));
}

[[noreturn]] void RaiseOpenError(const QFileDevice &file)
{
    RaiseFileError(
        QT_TRANSLATE_NOOP("Result.Export", "Die Datei \"%1\" kann nicht zum Schreiben geöffnet werden"),
        file);
}

[[noreturn]] void RaiseSaveError(const QFileDevice &file)
{
    RaiseFileError(QT_TRANSLATE_NOOP("Result.Export", "Die Datei \"%1\" kann nicht gespeichert werden"),
                   file);
}

// A number as the export writes one: digits with a leading minus, the export's decimal mark and an
// exponent ("-1,5", "2E-7").
bool IsNumber(const QString &text, QChar mark)
{
    // The mark is escaped because a bare point would match any character. With a comma as mark
    // "-1,5" is a number, while "-1.5" and "+5" are not and get the apostrophe in Field.
    const QRegularExpression number(
        QStringLiteral("^-?[0-9]+(%1[0-9]+)?(E-?[0-9]+)?$").arg(QRegularExpression::escape(QString(mark))));
    return number.match(text).hasMatch();
}

// A text as one field. A spreadsheet takes a field that begins with = + - or @ as a formula, which
// can run commands: such a text, unless it is a number, gets an apostrophe before it, which keeps it
// text. In a CSV file a text that holds the separator, a quotation mark or a line break is quoted.
QString Field(const QString &text, const TExportOptions &options, QChar separator)
{
    // The apostrophe comes before the quoting, so that it ends up inside the quotation marks: with
    // a semicolon as separator =A1;B1 is written as "'=A1;B1". Quotation marks within the text are
    // doubled.
    QString field = text;
    if (!field.isEmpty() && QStringView(u"=+-@").contains(field[0]) &&
        !IsNumber(field, options.DecSeperator == dsComma ? QLatin1Char(',') : QLatin1Char('.')))
        field.prepend(QLatin1Char('\''));
    if (options.Format == expCSV && (field.contains(separator) || field.contains(QLatin1Char('"')) ||
                                     field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'))))
        field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return field;
}

} // namespace

TResExport::TResultFile::TResultFile(const QString &fileName) : FFileName(fileName)
{}

void TResExport::TResultFile::ExportResults(const TResults &results, const TExportOptions &options)
{
    if (results.FMeasName.isEmpty())
        return;
    // A spreadsheet could not tell the fields from the decimals.
    if (options.Format == expCSV && options.ValSeperator == esComma && options.DecSeperator == dsComma)
        throw EMorvellant(
            tr("Das Komma kann nicht zugleich Trennzeichen und Dezimalzeichen des Ergebnis-Exports "
               "sein. Bitte wählen Sie in den Export-Einstellungen ein anderes Trennzeichen oder den "
               "Punkt als Dezimalzeichen."));
    // The old file is only read; all writing goes to target.
    QFile file(FFileName);
    OpenFile(file);
    // The file is written anew beside the old one, which it replaces only when it is complete: a
    // full disk or a crash leaves the old file as it was.
    QSaveFile target(FFileName);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseOpenError(target);
    FSeperator = Separator(options);
    FLines.clear();
    // The size of a missing file is 0 too, so new and empty files alike come to the header.
    qint64 position = file.size();
    const bool placed = FLastFilePos != 0;
    if (placed)
        position = PlaceLines(file, results);
    else if (position == 0)
        WriteHeader(options);
    // What FLines holds up to here is at most the header; the measurement's own lines begin at
    // this offset.
    const qsizetype dataStart = FLines.size();
    if (options.MultiLines)
        WriteAllRows(results, options);
    else
        WriteSummary(results, options);
    // Old bytes from position on are not copied, which is how replaced lines disappear. If the
    // last lines began at 420 in a file of 500 bytes and are replaced, 420 bytes are copied and
    // the new lines follow.
    CopyStart(file, target, position);
    if (!WriteAll(target, FLines) || !target.commit())
        RaiseSaveError(target);
    // Remembered only after the commit, so that PlaceLines never compares the file with lines that
    // failed to reach it.
    if (placed)
        FLastLines = FLines.mid(dataStart);
}

QFile &TResExport::TResultFile::OpenFile(QFile &file)
{
    // Without a file the remembered place means nothing, so name and position are forgotten
    // together.
    if (!file.exists()) {
        FLastFilePos = 0;
        FLastMeasName.clear();
        return file;
    }
    if (!file.open(QIODevice::ReadOnly))
        RaiseOpenError(file);
    // Nothing placed yet: the present end of the file is the starting point, which is 0 for an
    // empty file.
    if (FLastMeasName.isEmpty())
        FLastFilePos = file.size();
    return file;
}

void TResExport::TResultFile::CopyStart(QFile &file, QSaveFile &target, qint64 count)
{
    // With nothing to copy the file may not even be open, and the seek below would fail.
    if (count == 0)
        return;
    if (!file.seek(0))
        RaiseSaveError(file);
    constexpr qint64 Piece = 1 << 16;
    for (qint64 done = 0; done < count;) {
        const QByteArray piece = file.read(std::min(Piece, count - done));
        // An empty read before count is reached means an error or a file that became shorter;
        // without this exit the loop would never end.
        if (piece.isEmpty())
            RaiseSaveError(file);
        if (!WriteAll(target, piece))
            RaiseSaveError(target);
        done += piece.size();
    }
}

qint64 TResExport::TResultFile::PlaceLines(QFile &file, const TResults &results)
{
    qint64 position = file.size();
    // Name, length and content must all agree. With 80 remembered bytes at 420, a file of 500
    // bytes that ends in them gives 420; one that has grown to 530 gives 530, and the new lines
    // are appended.
    if (FLastMeasName == results.FMeasName && position == FLastFilePos + FLastLines.size() &&
        file.seek(FLastFilePos) && file.read(FLastLines.size()) == FLastLines)
        position = FLastFilePos;
    FLastFilePos = position;
    FLastMeasName = results.FMeasName;
    return position;
}

void TResExport::TResultFile::WriteHeader(const TExportOptions &options)
{
    if (!options.Header)
        return;
    QString line = QStringLiteral("Ident");
    for (const QString &name : TResults::GetHeader())
        line += FSeperator + name;
    // "Ident" heads the column of the measurement name, which the callers of WriteRow write before
    // the values.
    WriteAnsi(line + QStringLiteral("\r\n"));
}

void TResExport::TResultFile::WriteSummary(const TResults &results, const TExportOptions &options)
{
    // The name has no line end; WriteRow completes the line.
    WriteAnsi(Field(results.FMeasName, options, FSeperator));
    WriteRow(results, results.FinalRow(), options);
}

void TResExport::TResultFile::WriteAllRows(const TResults &results, const TExportOptions &options)
{
    for (int i = 0; i < results.RowCount(); ++i) {
        QString label = results.FMeasName;
        // Rows are numbered by their place in the table and the final row gets a letter instead:
        // three rows of "X" with the last one final become X.1, X.2 and X.A. A single row keeps
        // the plain name.
        if (results.RowCount() > 1)
            label += i == results.FinalRow() ? QStringLiteral(".A") : QStringLiteral(".%1").arg(i + 1);
        WriteAnsi(Field(label, options, FSeperator));
        WriteRow(results, i, options);
    }
}

void TResExport::TResultFile::WriteRow(const TResults &results, int row, const TExportOptions &options)
{
    QString line;
    // A separator precedes each field, so one per header name makes the right number of empty
    // fields: three names give ";;;" behind the measurement name.
    if (row < 0 || row >= results.RowCount()) {
        // A measurement without results keeps the columns of the file: every field, empty.
        line.fill(FSeperator, static_cast<qsizetype>(TResults::GetHeader().size()));
    } else {
        // A null value still gets its separator, otherwise the later values would slip one column
        // to the left.
        for (const TGridValue *value : results.RowExportValues(row)) {
            line += FSeperator;
            if (value)
                line += Field(value->ExportText(options), options, FSeperator);
        }
    }
    WriteAnsi(line + QStringLiteral("\r\n"));
}

void TResExport::TResultFile::WriteAnsi(const QString &text)
{
    // Encoded at once, so that sizes taken from FLines are byte counts that fit positions in the
    // file.
    FLines += StringToWin1252(text);
}

TResExport::TResExport(TMeasOptions &options, IResExportHost *host) : FOptions(options), FHost(host)
{}

TResExport::~TResExport() = default;

void TResExport::ExportManual(const TResults &results, bool dialog, const QString &measFile)
{
    // A cancelled question exports nothing. ManuPath is read again afterwards because
    // AskManualPath may have changed it.
    if ((!dialog && !FOptions.ExportOpt.ManuPath.isEmpty()) || AskManualPath(measFile))
        ResultFileFor(FResFileManu, FResFileAuto, FOptions.ExportOpt.ManuPath)
            .ExportResults(results, FOptions.ExportOpt);
}

void TResExport::ExportUpload(const TResults &results, const QString &identName)
{
    const TExportOptions &options = FOptions.ExportOpt;
    // The fixed path is used as it stands; in the other modes the name is formed anew for each
    // upload, within the measurement folder.
    const QString fileName = options.AutoMode == xamFix
                                 ? options.FixPath
                                 : QDir(FOptions.SensPath).filePath(ExportFileName(identName));
    ResultFileFor(FResFileAuto, FResFileManu, fileName).ExportResults(results, options);
}

QString TResExport::ExportFileName(const QString &identName) const
{
    const TExportOptions &options = FOptions.ExportOpt;
    QString name = identName;
    if (!options.LabelImport || !MakeValidFileName(name))
        name = !options.DefaultName.isEmpty()
                   ? options.DefaultName
                   : QString::fromLatin1(options.Format == expQDAS ? "QDAS_1" : "Export");
    // Whatever follows the last dot counts as an extension, so "A.1" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + QString::fromLatin1(FileFormatDef(ExportFormat(options)).Ext);
    return name;
}

TResExport::TResultFile &TResExport::ResultFileFor(std::unique_ptr<TResultFile> &own,
                                                   const std::unique_ptr<TResultFile> &other,
                                                   const QString &fileName)
{
    // When both exports write the same file they must share one object, or each would remember
    // places that the other's writing has made stale. Paths are compared as text. The reference
    // belongs to one of the two pointers and may dangle after the next call.
    if (own && own->FileName() == fileName)
        return *own;
    own.reset();
    if (other && other->FileName() == fileName)
        return *other;
    own = std::make_unique<TResultFile>(fileName);
    return *own;
}

bool TResExport::AskManualPath(const QString &measFile)
{
    TExportOptions &options = FOptions.ExportOpt;
    // The proposal is the last manual file, else the fixed file of the uploads, else a name made
    // from the measurement file.
    QString name = !options.ManuPath.isEmpty() ? options.ManuPath : options.FixPath;
    if (name.isEmpty() && !measFile.isEmpty()) {
        const QFileInfo meas(measFile);
        name = meas.dir().filePath(meas.completeBaseName() + QLatin1Char('.') +
                                   QString::fromLatin1(FileFormatDef(ExportFormat(options)).Ext));
    }
    if (!FHost || !FHost->SaveAs(tr("Ergebnis Daten speichern unter"), name, ExportFormat(options)))
        return false;
    // Set before the host saves the options, so that the new path is among them. If saving raises,
    // the path stays set here, but the export does not take place.
    options.ManuPath = name;
    FHost->SaveOptions();
    FHost->ResultExportChanged();
    return true;
}
