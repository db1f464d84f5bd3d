/*
 * Fills fixed forms for the roof and window points of a test series. CreateTzReport scans the
 * entries, chooses a one-page form or the two-page report and turns the result set into a shared
 * one. The PaintHeader of a form writes the texts, lets the descendant's PaintMeasurements fill
 * the table and draws the main ruling last. The two-page report leaves the forms to its two page
 * objects and lends them its canvas and page area through PaintHosted, one per page or both on a
 * continuous sheet.
 */
#include "app/paint/Paint.Tz.h"

#include "measurement/Rule.Result.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Paint.Tz", text);
}

const QString FrameFont = QStringLiteral("Arial");
// The window page lies this many units below the roof page on one continuous sheet.
constexpr int WindowPageOffset = 1050;

bool IsDigitIn(QChar c, char low, char high)
{
    return c >= QLatin1Char(low) && c <= QLatin1Char(high);
}

} // namespace

bool IsTzRoofPoint(const QString &pointId)
{
    // The length is tested first, which keeps at(1) and at(2) inside the string. "y14" is
    // accepted, "Y15" and "Y141" are not.
    return pointId.size() == 3 && pointId.at(0).toUpper() == QLatin1Char('Y') &&
           IsDigitIn(pointId.at(1), '1', '4') && IsDigitIn(pointId.at(2), '1', '4');
}

bool IsTzWindowPoint(const QString &pointId)
{
    if (pointId.size() != 4)
        return false;
    const QString upper = pointId.toUpper();
    return upper.at(0) == QLatin1Char('X') &&
           (upper.at(1) == QLatin1Char('V') || upper.at(1) == QLatin1Char('H')) &&
           (upper.at(2) == QLatin1Char('L') || upper.at(2) == QLatin1Char('R')) &&
           IsDigitIn(upper.at(3), '1', '7');
}

std::unique_ptr<TPainter> CreateTzReport(std::unique_ptr<TResultSet> resultSet, const TOptions *options)
{
    // Callers must expect nullptr here as well as at the end, when no entry names a point of
    // either form.
    if (!resultSet || resultSet->Count() == 0)
        return nullptr;
    bool roof = false;
    bool window = false;
    for (int i = 0; i < resultSet->Count(); ++i) {
        const TResults &entry = (*resultSet)[i];
        if (entry.FCalculated || entry.FPointID.isEmpty())
            continue;
        // The flags are collected over the whole series, because a later entry may add the second
        // kind and so change the form.
        roof |= IsTzRoofPoint(entry.FPointID);
        window |= IsTzWindowPoint(entry.FPointID);
    }
    // From here on the set is shared and const: the roof and the window page of the two-page
    // report read the same one, and it lives as long as the last of them.
    std::shared_ptr<const TResultSet> set(std::move(resultSet));
    if (roof && window)
        return std::make_unique<TPaintReportTz>(set, options);
    if (window)
        return std::make_unique<TPaintReportTzWindow>(set, options);
    if (roof)
        return std::make_unique<TPaintReportTzRoof>(set, options);
    return nullptr;
}

TPaintReportTzBase::TPaintReportTzBase(std::shared_ptr<const TResultSet> resultSet, const TOptions *options)
    : TPainter(options), FResultSet(std::move(resultSet))
{
    FCaption = tr("Report: Messreihe");
}

TPaintReportTzBase::~TPaintReportTzBase() = default;

// The order matters: the cells painted by PaintMeasurements fill their background, so the ruling
// comes after them, or the fills would cover half of the lines' width. The font name is set before
// the first FontHeight, which sizes by the metrics of the current font.
void TPaintReportTzBase::PaintHeader()
{
    SetFontName(FrameFont);
    SetTextColor(Qt::black);
    FontHeight(14);
    SetBold(true);
    TextCenter(0, 500, 31, tr("05.08_Gesamtfahrzeuganalyse_08"));
    TextCenter(0, 500, 17, tr("Einklemmschutz nach TQS"));
    TextCenter(0, 500, 3, tr("Dokumentation zur serienbegleitenden Prüfung"));
    FontHeight(20);
    TextCenter(0, 1000, 103, SubjectText());
    SetBold(false);

    FontHeight(10);
    TextAt(504, 2, tr("Prüfer") + QLatin1Char(':'));
    TextAt(754, 2, tr("Datum") + QLatin1Char(':'));
    TextAt(4, 52, tr("Fahrgestellnummer") + QLatin1Char(':'));
    TextAt(504, 52, tr("Projekt") + QLatin1Char(':'));

    FontHeight(14);
    // While the page is hosted by the two-page report, this is the host's property list, not the
    // page's own.
    const TPropList &properties = PropList();
    TextCenter(500, 750, 20, properties.Value(QStringLiteral("Tester")));
    TextCenter(750, 1000, 20, properties.Value(QStringLiteral("Date")));
    TextCenter(0, 500, 70, properties.Value(QStringLiteral("Object")));
    TextCenter(500, 1000, 70, properties.Value(QStringLiteral("System")));

    FontHeight(12);
    TextCenter(0, 1000, 751, tr("Fahrzeugdaten bei NIO Ergebnissen"));
    TextAt(4, 774, InfoLabel(0));
    TextAt(4, 802, InfoLabel(1));
    TextAt(4, 830, InfoLabel(2));
    TextAt(4, 852, tr("Rücksprache und Übergabe / Entlastung an EKS Team"));
    TextAt(4, 875, tr("Vertreter Standort") + QLatin1Char(':'));
    TextCenter(0, 1000, 875, tr("Vertreter EKS Team") + QLatin1Char(':'));
    TextAt(880, 875, tr("Datum") + QLatin1Char(':'));
    TextAt(4, 915, tr("Bemerkungen") + QLatin1Char(':'));
    RichTextBox(125, 908, 1000, 950, FBemerkung);

    FontHeight(9);
    TextAbove(0, 1000, tr("Prüfprotokoll EKS Serienüberwachung"));
    TextCenterAbove(0, 1000, 1000, tr("Version 1.0"));
    TextAboveRight(1000, 1000, tr("maximal 35 Jahre ab Erstellung"));
    TextAboveRight(1000, 990, tr("Aufbewahrung 15 Jahre ab Ereignis,"));
    TextAboveRight(1000, 980, tr("Unterlagenklasse: 4.2 • Produkt-QM-Vorgaben"));

    PaintMeasurements();

    Frame(0, 0, 1000, 950, 4);
    for (int y : {50, 100, 126, 748, 766, 850})
        HLine(0, 1000, y, 4);
    for (int y : {794, 822})
        HLine(0, 1000, y, 2);
    VLine(500, 0, 100, 4);
    VLine(750, 0, 50, 4);
    VLine(270, 766, 850, 2);
}

// Looks the point up again for each row of the form. A point without an entry leaves both cells
// untouched, so the form shows its position text with blank fields beside it.
void TPaintReportTzBase::EntryCells(const QString &pointId, int ratingLeft, int valueLeft, int valueRight,
                                    int top, int bottom, int dy)
{
    const TResults *entry = FResultSet ? FResultSet->Find(pointId) : nullptr;
    if (!entry)
        return;
    // A failed rating is drawn as cell kind 2, a good one as kind 3. Another state leaves the
    // rating blank, yet the value below is still written.
    if (entry->Valid() == fBad)
        CellCenter(ratingLeft, top, valueLeft, bottom, dy, 2, ValidText(fBad, false));
    else if (entry->Valid() == fGood)
        CellCenter(ratingLeft, top, valueLeft, bottom, dy, 3, ValidText(fGood, false));
    // An entry may exist without rows or columns; the test keeps Cell from being asked for a value
    // that is not there.
    if (entry->RowCount() > 0 && entry->ColCount() > 0)
        CellCenter(valueLeft, top, valueRight, bottom, dy, 1, entry->Cell(0, entry->FinalRow()).Text());
}

QString TPaintReportTzRoof::SubjectText() const
{
    return tr("Fremdkraftbetätigte Dachöffnungssysteme");
}

// PaintHeader asks for the indices 0 to 2, one for each line of the vehicle data block; other
// values give an empty text.
QString TPaintReportTzRoof::InfoLabel(int index) const
{
    switch (index) {
    case 0:
        return tr("Generationsstand") + QLatin1Char(' ') + tr("Dachmodul");
    case 1:
        return tr("Produktionsdatum") + QLatin1Char(' ') + tr("Dachmodul");
    case 2:
        return tr("Parametersatz") + QLatin1Char(' ') + tr("Dachsteuergerät");
    default:
        return {};
    }
}

// Paints 16 rows of 25 units in four groups of four. The group and the place within it form the
// point identity, so the loop order, the printed number and the looked-up entry must stay in step.
void TPaintReportTzRoof::PaintMeasurements()
{
    FontHeight(12);
    SetBold(true);
    TextCenter(0, 80, 134, tr("Position"));
    TextCenter(80, 500, 134, tr("Messpunkt ab Formhimmel Innenkante"));
    TextCenter(500, 650, 128, tr("Ergebnis"));
    TextCenter(500, 650, 140, tr("i.O / n.i.O"));
    TextCenter(650, 1000, 134, tr("Fmax / N"));
    SetBold(false);
    static const char *const Prefixes[] = {"Y -300 ", "Y 0 ", "Y +300 "};
    static const char *const Heights[] = {" 30mm", "100mm", "200mm"};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // For i = 2 and j = 1, n is 9: the row is numbered 10, its top lies at 377, its text
            // at 384, and it shows the entry "Y32".
            const int n = 4 * i + j;
            const int y = 159 + 25 * n;
            const int top = 152 + 25 * n;
            TextCenter(4, 80, y, QString::number(n + 1));
            QString position;
            // The fourth row of a group is the rod measurement over the three rows above it: for i
            // = 1 it names the positions 5-7.
            if (j == 3) {
                position = tr("4mm Stab") +
                           QStringLiteral(" (%1 %2-%3)").arg(tr("Position")).arg(4 * i + 1).arg(4 * i + 3);
            } else {
                // The first three groups keep one prefix and vary the height with j. The last
                // group is the tilt position, where j picks the prefix instead and no height is
                // given.
                const int b = i == 3 ? j : i;
                position = tr(Prefixes[b]) + (i == 3 ? tr("Tilt Stellung") : tr(Heights[j]));
            }
            TextAt(84, y, position);
            // The offset of 7 puts the cell texts level with the row's other texts, since y is top
            // + 7.
            EntryCells(QStringLiteral("Y%1%2").arg(i + 1).arg(j + 1), 500, 650, 1000, top, top + 25, 7);
        }
    ResPicture(0, 559, 1000, 741, QStringLiteral("TZ_Roof"));
    // The 17 lines run from 152 to 552; each fourth one is thicker and closes a group.
    for (int k = 0; k <= 16; ++k)
        HLine(0, 1000, 152 + 25 * k, k % 4 == 0 ? 4 : 2);
    for (int x : {80, 500, 650})
        VLine(x, 126, 552, 2);
}

QString TPaintReportTzWindow::SubjectText() const
{
    return tr("Fremdkraftbetätigte Fenster/Seitenscheiben");
}

QString TPaintReportTzWindow::InfoLabel(int index) const
{
    switch (index) {
    case 0:
        return tr("Generationsstand") + QLatin1Char(' ') + tr("Türsteuergerät");
    case 1:
        return tr("Produktionsdatum") + QLatin1Char(' ') + tr("Türsteuergerät");
    case 2:
        return tr("Parametersatz") + QLatin1Char(' ') + tr("Türsteuergerät");
    default:
        return {};
    }
}

// Paints two halves of 500 units side by side, s = 0 for the left and s = 1 for the right side of
// the vehicle. Each half has 5 front rows followed by 7 rear rows of 34 units.
void TPaintReportTzWindow::PaintMeasurements()
{
    FontHeight(12);
    for (int s = 0; s < 2; ++s) {
        const int a = 500 * s;
        SetBold(true);
        TextVertical(a, 126, a + 40, 186, tr("Messung"));
        TextInBox(a + 40, 126, a + 384, 186, tr("Messpunkt"));
        TextVertical(a + 384, 126, a + 407, 186, tr("Ergebnis"));
        TextVertical(a + 407, 126, a + 430, 186, tr("i.O / n.i.O"));
        TextVertical(a + 430, 126, a + 500, 186, tr("Fmax / N"));
        SetBold(false);
        for (int g = 0; g < 2; ++g) {
            const int rows = g == 0 ? 5 : 7;
            // The position numbers: left front from 1, left rear from 4, right front from 9, right
            // rear from 12.
            const int base = s == 0 ? (g == 0 ? 1 : 4) : (g == 0 ? 9 : 12);
            const QString pointPrefix =
                QStringLiteral("X") + QLatin1Char(g == 0 ? 'V' : 'H') + QLatin1Char(s == 0 ? 'L' : 'R');
            for (int k = 0; k < rows; ++k) {
                // e counts the rows through a half, so the rear group goes on below the front one.
                // On the right side, rear row k = 2 gives e = 7, top 424 and the printed number
                // 20.
                const int e = k + 5 * g;
                const int top = 186 + 34 * e;
                const int line = 198 + 34 * e;
                const QString pointId = pointPrefix + QString::number(k + 1);
                TextCenter(a, a + 40, line, QString::number(e + 12 * s + 1));
                QString position;
                // The first rows of a group are single positions, the last but one is the rod over
                // the whole range and the last the 200mm disc. Left rear starts at 4 with 7 rows:
                // positions 4 to 8, then the rod "4-8", then the disc with 5 and 8.
                if (k < rows - 2)
                    position = QStringLiteral("%1 %2 (%3)")
                                   .arg(tr("Messung Einklemmkraft Position"))
                                   .arg(base + k)
                                   .arg(pointId);
                else if (k == rows - 2)
                    position = QStringLiteral("%1 (%2 %3-%4)")
                                   .arg(tr("4mm Stab"), tr("Position"))
                                   .arg(base)
                                   .arg(base + k - 1);
                else
                    position = QStringLiteral("%1 (%2 %3 %4 %5*)")
                                   .arg(tr("200mm Scheibe"), tr("Position"))
                                   .arg(base + 1)
                                   .arg(tr("und"))
                                   .arg(base + k - 2);
                TextAt(a + 46, line, position);
                EntryCells(pointId, a + 384, a + 430, a + 500, top, top + 34, 12);
            }
        }
    }
    ResPicture(8, 600, 642, 742, QStringLiteral("TZ_Window"));
    TextAt(656, 604, tr("Messpunkte") + QLatin1Char(':'));
    TextAt(662, 650, tr("zu *"));
    FontHeight(10);
    TextWrap(
        656, 672, 984, 736,
        tr("Hinweis zur Messung mit 200mm Prüfköper in den Positionen XVL1 und XHL5: Prüfkörper soweit wie "
           "möglich in das Dreieck zwischen Schachtabdeckung und Fensterführung schieben (Prüfkörper steht "
           "senkrecht auf Scheibenkante / siehe Abbildung 4)"),
        5);
    // The thick lines are the top of the table, the border between front and rear after 5 rows,
    // and the bottom at 594.
    for (int k = 0; k <= 12; ++k)
        HLine(0, 1000, 186 + 34 * k, k == 0 || k == 5 || k == 12 ? 4 : 2);
    for (int s = 0; s < 2; ++s) {
        const int a = 500 * s;
        for (int x : {a + 40, a + 384, a + 430}) {
            VLine(x, 126, 186, 4);
            VLine(x, 186, 594, 2);
        }
    }
    VLine(500, 126, 594, 4);
    // The line colour is a field of the painter and is not covered by the canvas's save and
    // restore, so it has to be set back to black by hand for the main ruling that PaintHeader
    // draws afterwards.
    SetLineColor(QColor(176, 176, 176));
    Frame(8, 600, 642, 742, 2);
    Frame(650, 600, 992, 636, 2);
    Frame(650, 642, 992, 742, 2);
    SetLineColor(Qt::black);
}

TPaintReportTz::TPaintReportTz(std::shared_ptr<const TResultSet> resultSet, const TOptions *options)
    : TPainter(options), FReportRoof(std::make_unique<TPaintReportTzRoof>(resultSet, options)),
      FReportWind(std::make_unique<TPaintReportTzWindow>(resultSet, options))
{
    FCaption = tr("Report: Messreihe");
    // FPageOffs extends the continuous sheet and is also the distance by which a moved page is
    // shifted; FPages makes the paged outputs call PaintHeader twice.
    FPageOffs = WindowPageOffset;
    FPages = 2;
}

TPaintReportTz::~TPaintReportTz() = default;

void TPaintReportTz::PaintHeader()
{
    // A continuous sheet gets both forms in one call, with the second moved down by FPageOffs.
    // With paging each form starts at the top of its own page, so neither is moved.
    if (!Paging()) {
        FReportRoof->PaintHosted(*this, false);
        FReportWind->PaintHosted(*this, true);
    } else if (FPage == 0) {
        FReportRoof->PaintHosted(*this, false);
    } else {
        FReportWind->PaintHosted(*this, false);
    }
}
