#include "measurement/Result.Export.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/tests/ErrorChain.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using MeasSample::FileBytes;

namespace {

// A vehicle measurement of three rows: peak force, effective force and pulse duration per row and
// their maximum.
std::unique_ptr<TResults> Table(const QString &name, double shift = 0)
{
    TRes res = DefaultResults(richtKfz1);
    const double rows[4][3] = {{170, 98.5, 0.35}, {150, 96.5, 0.25}, {160, 97.5, 0.3}, {170, 98.5, 0.35}};
    for (std::size_t i = 0; i < 4; ++i) {
        res[i].Exists = true;
        res[i].None.Fmax = rows[i][0] + shift;
        res[i].None.Feff = rows[i][1];
        res[i].None.Tp = rows[i][2];
    }
    auto table = TResults::CreateFromSync(richtKfz1, fGood, res);
    table->FMeasName = name;
    return table;
}

// Remembers what the program was asked and answers with a preset choice.
class THost : public IResExportHost
{
public:
    bool SaveAs(const QString &title, QString &fileName, TFileFormat format) override
    {
        asked.push_back(fileName);
        this->title = title;
        this->format = format;
        if (!answer.isEmpty())
            fileName = answer;
        return !answer.isEmpty();
    }
    void SaveOptions() override { ++saves; }
    void ResultExportChanged() override { ++changes; }

    QString answer;
    QStringList asked;
    QString title;
    TFileFormat format = ftNone;
    int saves = 0;
    int changes = 0;
};

class ResultExport : public testing::Test
{
protected:
    ResultExport()
    {
        options.SensPath = dir.path();
        options.ExportOpt.Header = true;
        options.ExportOpt.DecSeperator = dsComma;
    }

    QString Path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    static void Append(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }

    static QByteArray Header(char separator = ';')
    {
        return QByteArray("Ident;Fmax;Feff;Fstat;Tdyn;Ttot;Energy;Speed;Date;Device\r\n")
            .replace(';', separator);
    }
    // The summary line of Table(name).
    static QByteArray Summary(const char *name) { return QByteArray(name) + ";170;98,5;;0,35;;;;;\r\n"; }

    QTemporaryDir dir;
    TMeasOptions options;
    THost host;
};

} // namespace

TEST_F(ResultExport, LinesFollowTheFormatSeparatorAndDecimalMark)
{
    const QByteArray row1 = ";150;96,5;;0,25;;;;;\r\n";
    const struct
    {
        const char *name;
        TExportFormat format;
        TExportSep separator;
        TExpDecSep mark;
        bool multi;
        bool header;
        QByteArray expected;
    } cases[] = {
        {"summary", expCSV, esSemicolon, dsComma, false, true, Header() + Summary("M1")},
        {"no header", expCSV, esSemicolon, dsComma, false, false, Summary("M1")},
        {"point, comma", expCSV, esComma, dsPeriod, false, false, "M1,170,98.5,,0.35,,,,,\r\n"},
        {"tab", expCSV, esTab, dsComma, false, false, QByteArray(Summary("M1")).replace(';', '\t')},
        {"all rows", expCSV, esPipe, dsComma, true, false,
         QByteArray("M1.1" + row1 +
                    "M1.2;160;97,5;;0,3;;;;;\r\nM1.3;170;98,5;;0,35;;;;;\r\nM1.A;170;98,5;;0,35;;;;;\r\n")
             .replace(';', '|')},
        {"qdas", expQDAS, esComma, dsPeriod, false, true,
         QByteArray(Header() + "M1;170;98.5;;0.35;;;;;\r\n").replace(';', '\x0F')},
    };
    const QLocale before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        options.ExportOpt.Format = c.format;
        options.ExportOpt.ValSeperator = c.separator;
        options.ExportOpt.DecSeperator = c.mark;
        options.ExportOpt.MultiLines = c.multi;
        options.ExportOpt.Header = c.header;
        const QString path = Path(QString::fromLatin1(c.name));
        TResExport::TResultFile(path).ExportResults(*Table(QStringLiteral("M1")), options.ExportOpt);
        EXPECT_EQ(FileBytes(path), c.expected);
        EXPECT_EQ(QLocale(), before); // the program's own decimal mark is back
    }
}

// A measurement's own table carries the measuring time and the box of each row, the date alone or
// date and time as the format writes a time stamp; the summary row repeats those of the last row.
TEST_F(ResultExport, DateAndDeviceOfEveryRow)
{
    PRule rule = TRule::CreateRule(richtKfz1);
    rule->LoadDefault();
    TRows rows;
    MeasSample::Fill(*rule, rows, 3, 300);
    const auto table = TResults::CreateFromMeas(QStringLiteral("M7"), *rule);
    options.ExportOpt.Header = false;
    options.ExportOpt.MultiLines = true;
    const struct
    {
        const char *name;
        TExportFormat format;
        TExportDate date;
        const char *separator;
        QByteArray first; // date and device of the first row (measured just after midnight)
        QByteArray later; // of every other row
    } cases[] = {
        {"date", expCSV, edDate, ";", "2024-05-17;1234.0567.B-2", "2024-05-17;1234.0567.B-2"},
        {"stamp", expCSV, edStamp, ";", "2024-05-17T00:30:15;1234.0567.B-2",
         "2024-05-17T14:30:15;1234.0567.B-2"},
        {"qdas", expQDAS, edStamp, "\x0F",
         "2024-05-17/00:30:15\x0F"
         "1234.0567.B-2",
         "2024-05-17/14:30:15\x0F"
         "1234.0567.B-2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        options.ExportOpt.Format = c.format;
        options.ExportOpt.DateForm = c.date;
        const QString path = Path(QString::fromLatin1(c.name));
        TResExport::TResultFile(path).ExportResults(*table, options.ExportOpt);
        const QList<QByteArray> lines = FileBytes(path).split('\n');
        ASSERT_EQ(lines.size(), 5); // three rows, the summary and the end of the last line
        const QByteArray labels[] = {"M7.1", "M7.2", "M7.3", "M7.A"};
        for (int i = 0; i < 4; ++i) {
            const QByteArray &line = lines[i];
            EXPECT_TRUE(line.startsWith(labels[i] + c.separator)) << line.toStdString();
            EXPECT_EQ(line.count(c.separator), 9) << line.toStdString();
            EXPECT_TRUE(line.endsWith(c.separator + (i == 0 ? c.first : c.later) + "\r"))
                << line.toStdString();
        }
    }
}

// A measurement that was not evaluated still gives a line of every field.
TEST_F(ResultExport, AMeasurementWithoutResultsGivesEmptyFields)
{
    options.ExportOpt.Header = false;
    const auto table = TResults::CreateFromMeas(QStringLiteral("M8"), *TRule::CreateRule(richtKfz1));
    ASSERT_EQ(table->RowCount(), 0);
    for (const bool multi : {false, true}) {
        options.ExportOpt.MultiLines = multi;
        const QString path = Path(multi ? QStringLiteral("all.csv") : QStringLiteral("summary.csv"));
        TResExport::TResultFile(path).ExportResults(*table, options.ExportOpt);
        EXPECT_EQ(FileBytes(path), multi ? QByteArray() : QByteArray("M8;;;;;;;;;\r\n")) << multi;
    }
}

TEST_F(ResultExport, ATableOfOneRowIsLabelledWithTheBareName)
{
    TRes res = DefaultResults(richtAufz);
    res[1].Exists = true;
    res[1].Aufz.Fmax = 200;
    auto table = TResults::CreateFromSync(richtAufz, fGood, res);
    table->FMeasName = QStringLiteral("Aufzug Süd");
    options.ExportOpt.MultiLines = true;
    options.ExportOpt.Header = false;
    const QString path = Path(QStringLiteral("lift.csv"));
    TResExport::TResultFile(path).ExportResults(*table, options.ExportOpt);
    EXPECT_EQ(FileBytes(path), StringToWin1252(QStringLiteral("Aufzug Süd;200;;;;;;;;\r\n")));
}

// Exporting a measurement again replaces its lines; another measurement in between, or a file that
// this object found empty, makes the next export append.
TEST_F(ResultExport, ExportingAgainReplacesTheLastLinesOfTheSameMeasurement)
{
    const QString path = Path(QStringLiteral("export.csv"));
    TResExport::TResultFile file(path);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    EXPECT_EQ(FileBytes(path), Header() + Summary("A") + Summary("A"));
    file.ExportResults(*Table(QStringLiteral("A"), 1), options.ExportOpt);
    EXPECT_EQ(FileBytes(path), Header() + Summary("A") + "A;171;98,5;;0,35;;;;;\r\n");
    file.ExportResults(*Table(QStringLiteral("B")), options.ExportOpt);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    EXPECT_EQ(FileBytes(path),
              Header() + Summary("A") + "A;171;98,5;;0,35;;;;;\r\n" + Summary("B") + Summary("A"));

    // A new object on a file that holds lines appends at its end and writes no header.
    TResExport::TResultFile other(path);
    other.ExportResults(*Table(QStringLiteral("C")), options.ExportOpt);
    EXPECT_TRUE(FileBytes(path).endsWith(Summary("A") + Summary("C")));
    EXPECT_EQ(FileBytes(path).count("Ident"), 1);
}

// Lines that another program appended after ours are never cut: the new lines go to the end.
TEST_F(ResultExport, LinesOthersAppendedSurviveAReExport)
{
    const QString path = Path(QStringLiteral("shared.csv"));
    TResExport::TResultFile file(path);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    Append(path, "Fremd;1;2;3;4;5;6;7;8;9\r\n");
    file.ExportResults(*Table(QStringLiteral("A"), 1), options.ExportOpt);
    EXPECT_EQ(FileBytes(path), Header() + Summary("A") + Summary("A") + "Fremd;1;2;3;4;5;6;7;8;9\r\n" +
                                   "A;171;98,5;;0,35;;;;;\r\n");
    // Its own lines at the end again: the next export replaces them.
    file.ExportResults(*Table(QStringLiteral("A"), 2), options.ExportOpt);
    EXPECT_TRUE(FileBytes(path).endsWith("Fremd;1;2;3;4;5;6;7;8;9\r\nA;172;98,5;;0,35;;;;;\r\n"));

    // Lines of ours that someone edited are not ours to cut either.
    QByteArray edited = FileBytes(path);
    edited.replace("A;172", "A;999");
    QFile::remove(path);
    Append(path, edited);
    file.ExportResults(*Table(QStringLiteral("A"), 3), options.ExportOpt);
    EXPECT_TRUE(FileBytes(path).endsWith("A;999;98,5;;0,35;;;;;\r\nA;173;98,5;;0,35;;;;;\r\n"));
}

TEST_F(ResultExport, CommaAsSeparatorAndDecimalMarkIsRefused)
{
    options.ExportOpt.ValSeperator = esComma;
    options.ExportOpt.DecSeperator = dsComma;
    const QString path = Path(QStringLiteral("komma.csv"));
    try {
        TResExport::TResultFile(path).ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
        FAIL() << "exported";
    } catch (const EMorvellant &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Das Komma kann nicht zugleich Trennzeichen und "
                                                          "Dezimalzeichen")));
    }
    EXPECT_FALSE(QFile::exists(path));
    // Q-DAS separates with its own character.
    options.ExportOpt.Format = expQDAS;
    TResExport::TResultFile(path).ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    EXPECT_TRUE(QFile::exists(path));
}

// A name that a spreadsheet would run as a formula stays text: an apostrophe before it. Numbers stay
// numbers, negative ones too, in either decimal form; a CSV field that holds the separator or a
// quotation mark is quoted.
TEST_F(ResultExport, TextsStayTextAndNumbersStayNumbers)
{
    options.ExportOpt.Header = false;
    const struct
    {
        const char *name;
        TExportFormat format;
        TExpDecSep mark;
        QByteArray expected;
    } cases[] = {
        {"=HYPERLINK(A1)", expCSV, dsComma, "'=HYPERLINK(A1);-1,5;98,5;;0,35;;;;;\r\n"},
        {"+49 30 1234", expCSV, dsComma, "'+49 30 1234;-1,5;98,5;;0,35;;;;;\r\n"},
        {"-Kante", expCSV, dsPeriod, "'-Kante;-1.5;98.5;;0.35;;;;;\r\n"},
        {"@SUMME(A1)", expCSV, dsComma, "'@SUMME(A1);-1,5;98,5;;0,35;;;;;\r\n"},
        {"-12", expCSV, dsComma, "-12;-1,5;98,5;;0,35;;;;;\r\n"},
        {"-1,5", expCSV, dsComma, "-1,5;-1,5;98,5;;0,35;;;;;\r\n"},
        {"-1,5", expCSV, dsPeriod, "'-1,5;-1.5;98.5;;0.35;;;;;\r\n"},
        {"Tor;3", expCSV, dsComma, "\"Tor;3\";-1,5;98,5;;0,35;;;;;\r\n"},
        {"=\"Süd\"", expCSV, dsComma,
         "\"'=\"\"S\xfc"
         "d\"\"\";-1,5;98,5;;0,35;;;;;\r\n"},
        {"=1+1", expQDAS, dsPeriod,
         "'=1+1\x0F-1.5\x0F"
         "98.5\x0F\x0F"
         "0.35\x0F\x0F\x0F\x0F\x0F\r\n"},
        {"Tor;3", expQDAS, dsPeriod,
         "Tor;3\x0F-1.5\x0F"
         "98.5\x0F\x0F"
         "0.35\x0F\x0F\x0F\x0F\x0F\r\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        options.ExportOpt.Format = c.format;
        options.ExportOpt.DecSeperator = c.mark;
        const QString path = Path(QStringLiteral("f%1.csv").arg(++n));
        TResExport::TResultFile(path).ExportResults(*Table(QString::fromUtf8(c.name), -171.5),
                                                    options.ExportOpt);
        EXPECT_EQ(FileBytes(path), c.expected);
    }

    // Every line of a multi-line export, the labels of the rows too.
    options.ExportOpt.Format = expCSV;
    options.ExportOpt.MultiLines = true;
    const QString path = Path(QStringLiteral("rows.csv"));
    TResExport::TResultFile(path).ExportResults(*Table(QStringLiteral("=A")), options.ExportOpt);
    for (const QByteArray &line : FileBytes(path).split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("'=A.")) << line.toStdString();
}

// A disk that fills up while the lines of a measurement are replaced: the export fails with its
// message, and the file keeps every line it had.
TEST_F(ResultExport, AFullDiskLeavesTheOldFileAsItWas)
{
    const QString path = Path(QStringLiteral("voll.csv"));
    TResExport::TResultFile file(path);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    file.ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
    const QByteArray before = FileBytes(path);
    ASSERT_EQ(before, Header() + Summary("A") + Summary("A"));
    {
        // Room for the lines kept and a few bytes of the new ones.
        TFileSizeLimit limit(static_cast<rlim_t>((Header() + Summary("A")).size() + 5));
        try {
            file.ExportResults(*Table(QStringLiteral("A"), 1), options.ExportOpt);
            ADD_FAILURE() << "exported on a full disk";
        } catch (const EMorvellant &e) {
            EXPECT_EQ(ErrorChain(e),
                      QStringList({QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden").arg(path),
                                   TFileSizeLimit::Reason()}));
        }
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("voll.csv")});
    // Once there is room the export replaces the lines as before.
    file.ExportResults(*Table(QStringLiteral("A"), 1), options.ExportOpt);
    EXPECT_EQ(FileBytes(path), Header() + Summary("A") + "A;171;98,5;;0,35;;;;;\r\n");
}

// The export writes its own decimal mark without switching the program's: a thread that shows numbers
// meanwhile keeps its own.
TEST_F(ResultExport, OtherThreadsKeepTheirNumberFormatDuringAnExport)
{
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    std::atomic<bool> done = false;
    std::atomic<int> formatted = 0;
    std::atomic<int> foreign = 0;
    std::thread shower([&] {
        while (!done) {
            if (FloatToStrPrec(3, 2, 1.5) != QLatin1String("1.5"))
                ++foreign;
            ++formatted;
        }
    });
    EXPECT_TRUE(WaitFor([&] { return formatted > 0; }));
    options.ExportOpt.MultiLines = true;
    const QString path = Path(QStringLiteral("threads.csv"));
    TResExport::TResultFile file(path);
    for (int i = 0; i < 300 && foreign == 0; ++i)
        file.ExportResults(*Table(QStringLiteral("A"), i % 2), options.ExportOpt);
    done = true;
    shower.join();
    QLocale::setDefault(saved);
    EXPECT_EQ(foreign, 0);
    EXPECT_TRUE(FileBytes(path).contains(";98,5;")); // the export's own mark
}

TEST_F(ResultExport, ATableWithoutMeasurementNameWritesNothing)
{
    const QString path = Path(QStringLiteral("leer.csv"));
    TResExport::TResultFile(path).ExportResults(*Table(QString()), options.ExportOpt);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ResultExport, AFileThatCannotBeOpenedIsNamed)
{
    const QString path = Path(QStringLiteral("fehlt/export.csv"));
    try {
        TResExport::TResultFile(path).ExportResults(*Table(QStringLiteral("A")), options.ExportOpt);
        FAIL() << "exported";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Die Datei \"%1\" kann nicht zum Schreiben geöffnet werden").arg(path));
        EXPECT_TRUE(e.InnerException());
    }
}

TEST_F(ResultExport, FileNameOfAnUpload)
{
    const struct
    {
        bool labels;
        const char *ident;
        const char *preset;
        TExportFormat format;
        const char *expected;
    } cases[] = {
        {true, "Serie 7", "", expCSV, "Serie 7.csv"},      {true, "Tür/1", "", expCSV, "Tür-1.csv"},
        {true, "Serie 7.2", "", expCSV, "Serie 7.2"},      {false, "Serie 7", "", expCSV, "Export.csv"},
        {true, "///", "", expQDAS, "QDAS_1.dfx"},          {true, "***", "Vorgabe", expCSV, "Vorgabe.csv"},
        {false, "", "Vorgabe.txt", expCSV, "Vorgabe.txt"},
    };
    for (const auto &c : cases) {
        options.ExportOpt.LabelImport = c.labels;
        options.ExportOpt.DefaultName = QString::fromUtf8(c.preset);
        options.ExportOpt.Format = c.format;
        EXPECT_EQ(TResExport(options).ExportFileName(QString::fromUtf8(c.ident)),
                  QString::fromUtf8(c.expected))
            << c.ident;
    }
}

// The manual export asks for its file through the program when told to or when it has none; the
// automatic one writes beside the uploads or into the fixed file. Both share the object of a file.
TEST_F(ResultExport, ManualAndAutomaticExportFindTheirFiles)
{
    TResExport exporter(options, &host);
    exporter.ExportManual(*Table(QStringLiteral("A")), false, Path(QStringLiteral("Messungen/Tür 7.qzdx")));
    ASSERT_EQ(host.asked.size(), 1); // no file yet: asked although no dialog was wanted
    EXPECT_EQ(host.asked[0], Path(QStringLiteral("Messungen/Tür 7.csv")))
        << "the measurement's name in its folder is proposed";
    EXPECT_TRUE(options.ExportOpt.ManuPath.isEmpty());

    options.ExportOpt.FixPath = Path(QStringLiteral("fix.csv"));
    host.answer = Path(QStringLiteral("hand.csv"));
    exporter.ExportManual(*Table(QStringLiteral("A")), false);
    EXPECT_EQ(host.asked.last(), options.ExportOpt.FixPath);
    EXPECT_EQ(host.title, QStringLiteral("Ergebnis Daten speichern unter"));
    EXPECT_EQ(host.format, ftCsv);
    EXPECT_EQ(options.ExportOpt.ManuPath, host.answer);
    EXPECT_EQ(host.saves, 1) << "the chosen file is kept in the options";
    EXPECT_EQ(host.changes, 1);
    EXPECT_EQ(FileBytes(host.answer), Header() + Summary("A"));

    exporter.ExportManual(*Table(QStringLiteral("B")), false);
    EXPECT_EQ(host.asked.size(), 2);
    exporter.ExportManual(*Table(QStringLiteral("B"), 1), true);
    EXPECT_EQ(host.asked.size(), 3);
    EXPECT_EQ(FileBytes(host.answer), Header() + Summary("A") + "B;171;98,5;;0,35;;;;;\r\n");

    exporter.ExportUpload(*Table(QStringLiteral("U")), QStringLiteral("Serie 1"));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("Export.csv"))), Header() + Summary("U"));

    // The automatic export into the manual file takes over the manual file's object.
    options.ExportOpt.AutoMode = xamFix;
    options.ExportOpt.FixPath = host.answer;
    exporter.ExportUpload(*Table(QStringLiteral("B"), 2), QString());
    EXPECT_EQ(FileBytes(host.answer), Header() + Summary("A") + "B;172;98,5;;0,35;;;;;\r\n");
}
