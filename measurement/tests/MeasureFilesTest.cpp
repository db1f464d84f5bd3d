/*
 * Checks the text export of a measurement: the sections picked by flags, their exact layout and
 * code page, the sample lines between the time limits, and what stays on disk when an export is
 * refused or cannot be written. The fixture builds one measurement of three rows, and its Export
 * helper writes m.txt in a temporary directory and returns the decoded text. Tests change options,
 * rule or limits first and export afterwards, since Export builds its results from the current
 * rule. The default locale is shared by the whole process, so the fixture sets it and puts it
 * back.
 */
#include "measurement/Measure.Files.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/PropList.h"
#include "foundation/base/tests/ErrorChain.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/Caught.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace MeasSample;

namespace {

class TExportedMeas : public TMeasureFile
{
public:
    using TMeasureFile::TMeasureFile;
    // The export writes Object, Tester, Note, so the order of this list does not decide the order
    // of the lines, and PlainNote gets no line of its own.
    void GetPropList(TPropList &list) override
    {
        list.Add(QStringLiteral("Object"), QStringLiteral("Tor 3"));
        list.Add(QStringLiteral("Note"), QStringLiteral("{\\rtf1 Schließkante}"));
        list.Add(QStringLiteral("Tester"), QStringLiteral("Jörg"));
        list.Add(QStringLiteral("PlainNote"), QStringLiteral("Schließkante"));
    }
};

void SetValues(TRowType &channel, const std::vector<double> &values)
{
    channel.SetLen(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        channel.Put(static_cast<int>(i), values[i]);
    // One sample every 4 ms: four values reach from 0 to 0.012 s, the span of the fixture's
    // limits.
    channel.SetDelta(0.004);
}

class TextExport : public testing::Test
{
protected:
    TextExport() : doc(richtKfz1)
    {
        QLocale::setDefault(QLocale::c());
        // The step is in milliseconds; with limits from 0 to 0.012 s it gives four lines, at 0, 4,
        // 8 and 12 ms.
        options.ExpDelta = 4;
        TRule &rule = doc.Rule();
        rule.Limit.Bas.Tmin = 0;
        rule.Limit.Bas.Tmax = 0.012;
        // Row 1 with travel, row 2 without force values, row 3 force only (shorter).
        TRow &first = doc.Rows().Add();
        // The sizes differ to show the rounding of force: 12.34 is exported as 12.3, but 1234.56
        // as 1235 without decimals.
        SetValues(first.F(), {0, 12.34, 123.44, 1234.56});
        SetValues(first.NeedS(), {5.6, 12.3, -7.6, 0});
        doc.Rows().Add();
        SetValues(doc.Rows().Add().F(), {-3.26, 0.46});
    }
    ~TextExport() override { QLocale::setDefault(saved); }

    QString Path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    QString Export(const TExpFlags &flags)
    {
        options.ExpFlags = flags;
        const auto results = TResults::CreateFromRule(doc.Rule());
        doc.SaveToTextFile(Path("m.txt"), *results, options);
        return Win1252ToString(FileBytes(Path("m.txt")));
    }

    // Copies the default locale while the members are initialised, before the constructor body
    // replaces it. Taken later, it would hold the C locale and the destructor would restore the
    // wrong one.
    const QLocale saved;
    QTemporaryDir dir;
    TMeasOptions options;
    TExportedMeas doc;
};

} // namespace

TEST_F(TextExport, HeaderCompanyAndProperties)
{
    // Empty company fields leave no blank line: five entries, two of them empty, give three lines.
    options.User.Info = {QStringLiteral("Prüfdienst Nord"), QString(), QStringLiteral("Hafenstraße 1"),
                         QString(), QStringLiteral("Kiel")};
    const QString text = Export({efHeader, efCompany, efProperties});
    EXPECT_EQ(text,
              QStringLiteral(
                  "[Header]\r\nApp\tMorvellant\r\nVersion\t%1\r\nby\tQuarnetix GmbH\r\nExport\t%2\r\n\r\n"
                  "[Company]\r\nPrüfdienst Nord\r\nHafenstraße 1\r\nKiel\r\n\r\n"
                  "[Properties]\r\nObject\tTor 3\r\nTester\tJörg\r\nNote\tSchließkante\r\n\r\n")
                  .arg(ProgramVersionText(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    // Written in the Windows code page.
    EXPECT_TRUE(FileBytes(Path("m.txt"))
                    .contains("Hafenstra\xdf"
                              "e 1\r\n"));
    // The file still held three sections, so an empty text shows that an export without flags does
    // not keep the old content.
    EXPECT_EQ(Export({}), QString());
}

TEST_F(TextExport, DataOfEveryRowWithForceValues)
{
    // Row 2 gets no column, yet row 3 keeps its number, hence Meas1, Pos1, Meas3. Row 3 has only
    // two samples, so its cells are empty from 0.008 s on.
    const QString text = Export({efData});
    EXPECT_EQ(text, QStringLiteral("[Data]\r\n"
                                   "Count\tTime\tMeas1\tPos1\tMeas3\r\n"
                                   "1\t 0.000\t0\t6\t-3.3\r\n"
                                   "2\t 0.004\t12.3\t12\t0.5\r\n"
                                   "3\t 0.008\t123.4\t-8\t\r\n"
                                   "4\t 0.012\t1235\t0\t\r\n"));

    // The time now takes the decimal comma of the default locale. Equal limits still give one
    // line, and its value cells are empty because -0.004 s lies before the first sample.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    doc.Rule().Limit.Bas.Tmin = -0.004;
    doc.Rule().Limit.Bas.Tmax = -0.004;
    EXPECT_EQ(Export({efData}),
              QStringLiteral("[Data]\r\nCount\tTime\tMeas1\tPos1\tMeas3\r\n1\t-0,004\t\t\t\r\n"));

    // The span is -0.0025 s, or -0.625 of the 4 ms step, so not even the line at Tmin remains.
    doc.Rule().Limit.Bas.Tmax = -0.0065; // more than half a step below Tmin
    EXPECT_EQ(Export({efData}), QStringLiteral("[Data]\r\nCount\tTime\tMeas1\tPos1\tMeas3\r\n"));
}

// Limits that span more sample lines than a spreadsheet shows are refused before anything is written.
TEST_F(TextExport, MoreSampleLinesThanASpreadsheetShowsAreRefused)
{
    PutFile(Path("m.txt"), "alt");
    options.ExpDelta = 1;
    // At 1 ms, 1048.576 s is 1048576 steps and, with the sample at 0, 1048577 lines: just one too
    // many. The larger values would not fit a 32-bit line count, and NaN fails every ordinary
    // comparison with a maximum.
    for (const double tmax : {1048.576, 1.0e7, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(tmax);
        doc.Rule().Limit.Bas.Tmax = tmax;
        try {
            Export({efHeader, efData});
            // Unlike FAIL, this does not leave the test, so the remaining limits are still tried.
            ADD_FAILURE() << "exported";
        } catch (const EMorvellant &e) {
            EXPECT_EQ(e.message(),
                      "Der Datenexport ergäbe mehr als 1048576 Zeilen, so viele zeigt keine Tabelle. "
                      "Bitte vergrößern Sie die Schrittweite in den Optionen.");
        }
        EXPECT_EQ(FileBytes(Path("m.txt")), "alt");
    }
    // Limits far below Tmin give no sample lines.
    doc.Rule().Limit.Bas.Tmax = -1.0e12;
    EXPECT_EQ(Export({efData}), QStringLiteral("[Data]\r\nCount\tTime\tMeas1\tPos1\tMeas3\r\n"));
}

TEST_F(TextExport, BoxDataAndResults)
{
    // Slot 1 stays unfilled and gets no section, while slot 2 keeps its own number and appears as
    // Measure 3.
    doc.Rule().Sen[0] = Slot(0);
    doc.Rule().Sen[2] = Slot(2);
    doc.Calc();
    const TSenItem &slot = doc.Rule().Sen[2];
    const auto results = TResults::CreateFromRule(doc.Rule());
    const QStringList lines = Export({efSensor, efResults}).split(QStringLiteral("\r\n"));

    ASSERT_GE(lines.size(), 15);
    EXPECT_EQ(lines[0], "[Measure 1]");
    // A box section takes seven lines, namely its title, five fields and a blank one, so the next
    // starts at index 7 and the results at 14.
    EXPECT_EQ(lines[7], "[Measure 3]");
    EXPECT_EQ(
        lines.mid(8, 6),
        (QStringList{QStringLiteral("ID\t") + MessIndexToStr(slot.Ergebnis.ID),
                     QStringLiteral("Time\t") + ZeitToStr(slot.Ergebnis.Zeitpunkt, false),
                     QStringLiteral("Cal\t") + DatumToStr(slot.Ergebnis.CalDate, false),
                     QStringLiteral("Sensor\t4321.0099.A"), QStringLiteral("Box\t1234.0567.B"), QString()}));
    EXPECT_EQ(lines[14], "[Results]");
    EXPECT_EQ(lines[15], doc.Rule().Valid == fGood ? "Ok\ttrue" : "Ok\tfalse");
    const QStringList header = lines[16].split(QLatin1Char('\t'));
    // The row names take a column of their own in front, so result column 0 is found in cell 1.
    ASSERT_EQ(header.size(), results->ColCount() + 1);
    EXPECT_EQ(header[0], "Var");
    EXPECT_EQ(header[1], results->Col(0).FName);
    // Rows start at index 17, after title, Ok line and column names. The two extra entries are the
    // blank line that closes the section and the empty piece that split leaves after the last line
    // break.
    ASSERT_EQ(lines.size(), 17 + results->RowCount() + 2);
    for (int r = 0; r < results->RowCount(); ++r) {
        const QStringList cells = lines[17 + r].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), results->ColCount() + 1);
        EXPECT_EQ(cells[0], results->Row(r).FName);
        EXPECT_EQ(cells[1], results->Cell(0, r).Text());
    }
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(TextExport, AStepOfZeroIsRefusedAndFailedWritesKeepTheOldFile)
{
    PutFile(Path("m.txt"), "alt");
    options.ExpDelta = 0;
    try {
        Export({efHeader, efData});
        FAIL() << "exported with step 0";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(),
                  "Die Schrittweite des Datenexports ist 0 ms; sie muss größer als 0 ms sein. Bitte "
                  "stellen Sie die Schrittweite in den Optionen ein.");
    }
    EXPECT_EQ(FileBytes(Path("m.txt")), "alt");
    // Without data the step does not matter.
    EXPECT_TRUE(Export({efHeader}).startsWith("[Header]"));

    // The header export above has replaced the content, so the old file is set up again.
    PutFile(Path("m.txt"), "alt");
    options.ExpDelta = 1;
    doc.Rule().Limit.Bas.Tmax = 5;
    {
        // 5 s at 1 ms make about 5000 lines, far beyond 1000 bytes. The block ends the limit
        // before the file is examined.
        TFileSizeLimit limit(1000);
        const EMorvellant error = Caught<EMorvellant>([&] { Export({efData}); });
        EXPECT_TRUE(ErrorChain(error).join(QLatin1Char('|')).endsWith(TFileSizeLimit::Reason()))
            << ErrorChain(error).join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(FileBytes(Path("m.txt")), "alt");
    // No temporary or partial file may be left beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.txt")});
}
