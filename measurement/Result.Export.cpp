#include "measurement/Result.Export.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/Global.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Result.Export", text);
}

QChar Separator(const TExportOptions &options)
{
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
        break;
    }
    return QLatin1Char(';');
}

TFileFormat ExportFormat(const TExportOptions &options)
{
    return options.Format == expQDAS ? ftQdas : ftCsv;
}

// The program's decimal mark while the numbers of one export are written.
class TDecimalMark
{
public:
    explicit TDecimalMark(TExpDecSep mark)
    {
        QLocale::setDefault(mark == dsComma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    }
    ~TDecimalMark() { QLocale::setDefault(FSaved); }
    TDecimalMark(const TDecimalMark &) = delete;
    TDecimalMark &operator=(const TDecimalMark &) = delete;

private:
    QLocale FSaved;
};

[[noreturn]] void RaiseFileError(const char *message, const QFile &file)
{
    throw EMorvellant(tr(message).arg(file.fileName()),
                      std::make_exception_ptr(Exception(file.errorString())));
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
    QFile file(FFileName);
    OpenFile(file);
    FSeperator = Separator(options);
    FLines.clear();
    qint64 position = file.size();
    const bool placed = FLastFilePos != 0;
    if (placed)
        position = PlaceLines(file, results);
    else if (position == 0)
        WriteHeader(options);
    const qsizetype dataStart = FLines.size();
    {
        const TDecimalMark mark(options.DecSeperator);
        if (options.MultiLines)
            WriteAllRows(results, options);
        else
            WriteSummary(results, options);
    }
    if (!file.resize(position) || !file.seek(position) || file.write(FLines) != FLines.size() ||
        !file.flush())
        RaiseFileError(QT_TRANSLATE_NOOP("Result.Export", "Die Datei \"%1\" kann nicht gespeichert werden"),
                       file);
    file.close();
    if (placed)
        FLastLines = FLines.mid(dataStart);
}

QFile &TResExport::TResultFile::OpenFile(QFile &file)
{
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite))
        RaiseFileError(
            QT_TRANSLATE_NOOP("Result.Export", "Die Datei \"%1\" kann nicht zum Schreiben geöffnet werden"),
            file);
    if (!existed) {
        FLastFilePos = 0;
        FLastMeasName.clear();
    } else if (FLastMeasName.isEmpty()) {
        FLastFilePos = file.size();
    }
    return file;
}

qint64 TResExport::TResultFile::PlaceLines(QFile &file, const TResults &results)
{
    qint64 position = file.size();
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
    WriteAnsi(line + QStringLiteral("\r\n"));
}

void TResExport::TResultFile::WriteSummary(const TResults &results, const TExportOptions &options)
{
    WriteAnsi(results.FMeasName);
    WriteRow(results, results.FinalRow(), options);
}

void TResExport::TResultFile::WriteAllRows(const TResults &results, const TExportOptions &options)
{
    for (int i = 0; i < results.RowCount(); ++i) {
        if (results.RowCount() == 1)
            WriteAnsi(results.FMeasName);
        else if (i == results.FinalRow())
            WriteAnsi(results.FMeasName + QStringLiteral(".A"));
        else
            WriteAnsi(QStringLiteral("%1.%2").arg(results.FMeasName).arg(i + 1));
        WriteRow(results, i, options);
    }
}

void TResExport::TResultFile::WriteRow(const TResults &results, int row, const TExportOptions &options)
{
    QString line;
    if (row < 0 || row >= results.RowCount()) {
        // A measurement without results keeps the columns of the file: every field, empty.
        line.fill(FSeperator, static_cast<qsizetype>(TResults::GetHeader().size()));
    } else {
        for (const TGridValue *value : results.RowExportValues(row)) {
            line += FSeperator;
            if (value)
                line += value->ExportText(options);
        }
    }
    WriteAnsi(line + QStringLiteral("\r\n"));
}

void TResExport::TResultFile::WriteAnsi(const QString &text)
{
    FLines += StringToWin1252(text);
}

TResExport::TResExport(TMeasOptions &options, IResExportHost *host) : FOptions(options), FHost(host)
{}

TResExport::~TResExport() = default;

void TResExport::ExportManual(const TResults &results, bool dialog)
{
    if ((!dialog && !FOptions.ExportOpt.ManuPath.isEmpty()) || AskManualPath())
        ResultFileFor(FResFileManu, FResFileAuto, FOptions.ExportOpt.ManuPath)
            .ExportResults(results, FOptions.ExportOpt);
}

void TResExport::ExportUpload(const TResults &results, const QString &identName)
{
    const TExportOptions &options = FOptions.ExportOpt;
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
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + QString::fromLatin1(FileFormatDef(ExportFormat(options)).Ext);
    return name;
}

TResExport::TResultFile &TResExport::ResultFileFor(std::unique_ptr<TResultFile> &own,
                                                   const std::unique_ptr<TResultFile> &other,
                                                   const QString &fileName)
{
    if (own && own->FileName() == fileName)
        return *own;
    own.reset();
    if (other && other->FileName() == fileName)
        return *other;
    own = std::make_unique<TResultFile>(fileName);
    return *own;
}

bool TResExport::AskManualPath()
{
    TExportOptions &options = FOptions.ExportOpt;
    QString name = !options.ManuPath.isEmpty() ? options.ManuPath : options.FixPath;
    if (!FHost || !FHost->SaveAs(tr("Ergebnis Daten speichern unter"), name, ExportFormat(options)))
        return false;
    options.ManuPath = name;
    FHost->SaveOptions();
    FHost->ResultExportChanged();
    return true;
}
