#pragma once

#include "foundation/startup/Files.Format.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;
class QSaveFile;
struct TMeasOptions;
class TResults;
struct TExportOptions;

// What the result export asks of the program around it. The measurement layer shows no dialog: the
// program implements this over the dialog bus's save dialog and its main window. Main thread only.
class IResExportHost
{
public:
    virtual ~IResExportHost() = default;
    // The save dialog (TMessageDlg::SaveAs): fileName comes in as the proposal and goes out as the
    // choice; false when the user cancelled or nobody answered.
    virtual bool SaveAs(const QString &title, QString &fileName, TFileFormat format) = 0;
    // The file of the manual export changed in the options: the program saves them; raises what
    // the save raises.
    virtual void SaveOptions() = 0;
    // The file of the manual export changed (the main window's UpdateResultExportAction).
    virtual void ResultExportChanged() = 0;
};

// Appends the result table of a measurement to a text file for spreadsheets (CSV) or statistical
// quality tools (Q-DAS), with the settings of the option record ExportOpt. A measurement exported
// again into the same file replaces the lines it wrote there last time, as long as this object keeps
// that file and nobody else wrote to the file since; otherwise the new lines are appended. The file
// is written anew and replaces the old one only when complete; the numbers take the export's decimal
// mark without touching the program's; texts that a spreadsheet would run as a formula stay text.
// The manual export writes the file the user chose, the automatic export after every filed upload a
// file in the measurement folder or a fixed file. Failures are EMorvellant naming the file; the old
// file then stays as it was. Main thread only.
class TResExport
{
public:
    // One export file and where in it the measurement written last begins.
    class TResultFile
    {
    public:
        explicit TResultFile(const QString &fileName);

        const QString &FileName() const { return FFileName; }
        // Nothing for a table without measurement name. A comma as both field separator and decimal
        // mark of a CSV export is refused before the file is touched.
        void ExportResults(const TResults &results, const TExportOptions &options);

    private:
        // Opens an existing file for reading; a file that does not exist yet stays closed.
        QFile &OpenFile(QFile &file);
        // The first count bytes of the old file into the new one.
        void CopyStart(QFile &file, QSaveFile &target, qint64 count);
        // Where the lines of this export go: over the lines this object wrote last for the same
        // measurement when they still end the file unchanged, else at the end of the file.
        qint64 PlaceLines(QFile &file, const TResults &results);
        // Only into a file that was empty or new.
        void WriteHeader(const TExportOptions &options);
        void WriteSummary(const TResults &results, const TExportOptions &options);
        void WriteAllRows(const TResults &results, const TExportOptions &options);
        void WriteRow(const TResults &results, int row, const TExportOptions &options);
        // In the single-byte code page of the exports.
        void WriteAnsi(const QString &text);

        QString FFileName;
        QString FLastMeasName;   // the measurement this object wrote last
        qint64 FLastFilePos = 0; // where its lines begin
        QByteArray FLastLines;   // and the lines themselves
        QChar FSeperator;
        QByteArray FLines; // the lines of the export under way
    };

    explicit TResExport(TMeasOptions &options, IResExportHost *host = nullptr);
    ~TResExport();

    // Into the file of the manual export; asks for it (with dialog, or when none is set yet). Where no
    // file was ever chosen, the question proposes one of the measurement's name in its folder.
    void ExportManual(const TResults &results, bool dialog, const QString &measFile = QString());
    // Into the export file of an upload.
    void ExportUpload(const TResults &results, const QString &identName);

    // The file name of an upload's export: the label's identification when label import is on and it
    // makes a valid file name, else the preset name or the format's default name; the format's
    // extension when the name has none.
    QString ExportFileName(const QString &identName) const;

private:
    // Own when it writes fileName; else the other export's file when that does; else a new one.
    TResultFile &ResultFileFor(std::unique_ptr<TResultFile> &own, const std::unique_ptr<TResultFile> &other,
                               const QString &fileName);
    bool AskManualPath(const QString &measFile);

    TMeasOptions &FOptions;
    IResExportHost *FHost;
    std::unique_ptr<TResultFile> FResFileManu;
    std::unique_ptr<TResultFile> FResFileAuto;
};
