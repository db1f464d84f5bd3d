/*
 * Checks which report CreateTzReport makes from the point identities of a result set, and what its
 * pages show. Points builds the set and CreateTzReport takes ownership of it; the result is a
 * painter, or null where no identity belongs to a report. The painter is then exported and read
 * back, as PDF text for the contents and as SVG made from EMF for the position of the second page.
 */
#include "app/paint/Paint.Tz.h"
#include "app/tests/PrintFixture.h"
#include "measurement/Rule.Result.h"
#include "ui/tests/EmfSvg.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using PrintFixture::PdfInfo;
using PrintFixture::PdfText;

namespace {

// A set with one entry per point identity, each with a peak of 100 + its place; the first is failed.
std::unique_ptr<TResultSet> Points(const QStringList &ids)
{
    auto set = std::make_unique<TResultSet>(richtKfz1);
    for (int i = 0; i < ids.size(); ++i) {
        TRes res = DefaultResults(richtKfz1);
        // Both results of the entry exist and get the same peak, so the printed value does not
        // depend on which of them the report takes.
        res[0].Exists = res[1].Exists = true;
        res[0].None.Fmax = res[1].None.Fmax = 100 + i;
        // The peaks tell the rows apart in the output: the entries get 100, 101, 102 and so on,
        // and only the first is rated fBad.
        set->Add(QStringLiteral("M%1").arg(i + 1), ids[i], res, 0, i == 0 ? fBad : fGood, ids[i]);
    }
    return set;
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The baselines of the SVG text elements that hold text, top to bottom.
QList<double> TextYs(const QString &svg, const QString &text)
{
    // The expression wants whitespace before y, so dy does not match, and it skips an optional
    // CDATA opening before the text.
    QList<double> ys;
    const QRegularExpression element(
        QStringLiteral("<text[^>]*\\sy=\"([-0-9.]+)\"[^>]*>(?:<!\\[CDATA\\[)?([^<\\]]*)"));
    for (auto it = element.globalMatch(svg); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(2).contains(text))
            ys << match.captured(1).toDouble();
    }
    // The order in the SVG need not be the order on the sheet; sorting makes the difference of two
    // neighbours positive.
    std::sort(ys.begin(), ys.end());
    return ys;
}

class PaintTzTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(PaintTzTest, ReportKindFollowsThePointIdentities)
{
    struct TCase
    {
        QStringList Ids;
        int Pages; // 0: no report
        const char *Subject;
    };
    // Lower case counts like upper case, and one identity of each kind gives both pages. P1 adds
    // nothing beside XHR7. Y15, Y123, XVL8 and XVM1 resemble valid identities but must give no
    // report, just like an empty set.
    const TCase cases[] = {
        {{QStringLiteral("y12"), QStringLiteral("xvl3")}, 2, nullptr},
        {{QStringLiteral("XHR7"), QStringLiteral("P1")}, 1, "Fenster/Seitenscheiben"},
        {{QStringLiteral("Y44")}, 1, "Dachöffnungssysteme"},
        {{QStringLiteral("Y15"), QStringLiteral("Y123"), QStringLiteral("XVL8"), QStringLiteral("XVM1")},
         0,
         nullptr},
        {{}, 0, nullptr},
    };
    for (const TCase &c : cases) {
        std::unique_ptr<TPainter> report = CreateTzReport(Points(c.Ids));
        // Null is right exactly where no pages are expected; a mismatch stops the test before the
        // pointer is used.
        ASSERT_EQ(report != nullptr, c.Pages > 0) << c.Ids.join(QLatin1Char(',')).toStdString();
        if (!report)
            continue;
        EXPECT_EQ(report->Pages(), c.Pages);
        EXPECT_EQ(report->Caption(), QStringLiteral("Report: Messreihe"));
        // Only the cases of one page name a subject, which shows that it is the right one of the
        // two pages.
        if (c.Subject) {
            const QString file = Path("Tz.pdf");
            report->ExportPdf(file);
            EXPECT_TRUE(PdfText(file).contains(QString::fromUtf8(c.Subject)));
        }
    }
}

TEST_F(PaintTzTest, SummaryEntryDoesNotCount)
{
    auto set = Points({QStringLiteral("P1"), QStringLiteral("P2")});
    // The identity is put on the set's summary entry, while P1 and P2 alone give no report; so the
    // result stays null only if the summary is passed over.
    set->AddSetResult().FPointID = QStringLiteral("Y11");
    EXPECT_EQ(CreateTzReport(std::move(set)), nullptr);
}

TEST_F(PaintTzTest, TwoPagesShowPositionsRatingsAndValues)
{
    auto report =
        CreateTzReport(Points({QStringLiteral("y12"), QStringLiteral("xvl3"), QStringLiteral("XHR5")}));
    ASSERT_TRUE(report);
    report->PropList().Add(QStringLiteral("Tester"), QStringLiteral("Prüfer"), QStringLiteral("Krause"));
    report->PropList().Add(QStringLiteral("Object"), QStringLiteral("Fahrzeug"),
                           QStringLiteral("WVWZZZ1KZ8P000001"));
    const QString file = Path("Tz.pdf");
    report->ExportPdf(file);
    ASSERT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    // A picture for looking at is kept only when this variable names a folder.
    const QByteArray screenshots = qgetenv("MORV_SCREENSHOTS");
    if (!screenshots.isEmpty())
        report->ExportPng(QString::fromLocal8Bit(screenshots) + QStringLiteral("/Dach-Fenster.png"));
    const QString roof = PdfText(file, 1);
    const QString window = PdfText(file, 2);
    for (const char *text :
         {"Fremdkraftbetätigte Dachöffnungssysteme", "Dokumentation zur serienbegleitenden Prüfung", "Krause",
          "WVWZZZ1KZ8P000001", "Y -300 100mm", "Y +300 200mm", "4mm Stab (Position 5-7)", "Tilt Stellung",
          "Generationsstand Dachmodul", "Parametersatz Dachsteuergerät"})
        EXPECT_TRUE(roof.contains(QString::fromUtf8(text))) << text;
    // Y12 is the second position: its row holds the failed rating and the value 100.
    const QRegularExpression y12(QStringLiteral("\\n\\s*2\\s+Y -300 100mm\\s+n\\.i\\.O\\.\\s+100"));
    EXPECT_TRUE(y12.match(roof).hasMatch()) << roof.toStdString();
    const QRegularExpression y11(QStringLiteral("\\n\\s*1\\s+Y -300  ?30mm\\s*\\n"));
    // Only blanks may stand between the label and the line's end.
    EXPECT_TRUE(y11.match(roof).hasMatch()) << "a missing entry leaves rating and value empty";
    for (const char *text :
         {"Fremdkraftbetätigte Fenster/Seitenscheiben", "Messung Einklemmkraft Position 3 (XVL3)",
          "4mm Stab (Position 4-8)", "200mm Scheibe (Position 13 und 16*)", "Türsteuergerät"})
        EXPECT_TRUE(window.contains(QString::fromUtf8(text))) << text;
    // XVL3 is the second entry, hence the good rating and 100 + 1.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\(XVL3\\)\\s+i\\.O\\.\\s+101")).match(window).hasMatch())
        << window.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\(XHR5\\)\\s+i\\.O\\.\\s+102")).match(window).hasMatch());
}

TEST_F(PaintTzTest, EmfStacksTheWindowPage1050UnitsBelowTheRoofPage)
{
    auto report = CreateTzReport(Points({QStringLiteral("Y12"), QStringLiteral("XVL3")}));
    ASSERT_TRUE(report);
    const QString file = Path("Tz.emf");
    report->ExportEmf(file);
    const QString svg = EmfSvg::ToSvg(ReadAll(file));
    ASSERT_FALSE(svg.isEmpty());
    // Asked after the export, which has set up the geometry this conversion uses.
    const int offset = report->ScaleY(1050);
    // One less because the declared height counts the last pixel as the edge. The closing quote is
    // left out of the pattern, so decimals may follow.
    EXPECT_TRUE(svg.contains(QStringLiteral("height=\"%1").arg(3508 + offset - 1)))
        << "one sheet, 1050 units longer";
    // The document identification heads both pages.
    const QList<double> heads = TextYs(svg, QStringLiteral("05.08_Gesamtfahrzeuganalyse_08"));
    // Must hold before the two entries are indexed.
    ASSERT_EQ(heads.size(), 2);
    EXPECT_NEAR(heads[1] - heads[0], offset, 2);
}

} // namespace
