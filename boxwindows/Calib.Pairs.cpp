/*
 * Rates calibration pairs from rounded figures, so that a reader can recalculate every printed
 * result from the printed values. Reference and value are rounded first, the difference comes from
 * those, the percentage from the difference, and the rating from both.
 */
#include "boxwindows/Calib.Pairs.h"

#include "foundation/base/NumberFormat.h"
#include "measurement/Rule.Types.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace {
double RoundOne(double value)
{
    // nearbyint follows the current rounding mode, by default to even: 2.25 becomes 22.5, then 22,
    // and returns 2.2.
    return std::nearbyint(value * 10.0) / 10.0;
}
} // namespace

TCalibPair::TCalibPair(TRichtlinie standard, double raw, double soll, double ist)
    : FRicht(standard), FRohwert(raw), FSollwert(soll), FIstwert(ist)
{}

double TCalibPair::Tolerance() const
{
    return StandardForceUnit(FRicht) == puNewton ? 3.0 : 1.0;
}

double TCalibPair::Soll() const
{
    return RoundOne(FSollwert);
}

double TCalibPair::Ist() const
{
    return RoundOne(FIstwert);
}

double TCalibPair::Diff() const
{
    // With 100.04 and 100.06 this gives 100.1 - 100.0 = 0.1, not 0.02. The outer rounding removes
    // the binary remainder of the subtraction.
    return RoundOne(Ist() - Soll());
}

double TCalibPair::Percent() const
{
    // The rounded reference is tested, so 0.04 counts as 0 too.
    if (Soll() == 0)
        return std::numeric_limits<double>::infinity();
    return RoundOne(100.0 * Diff() / Soll());
}

bool TCalibPair::Valid() const
{
    const double diff = std::abs(Diff());
    // Compared at the shown decimal: 3.1 is beyond 3.0 however the binary fractions fall.
    if (RoundOne(diff - Tolerance()) <= 0)
        return true;
    // In newtons, 205 against 200 misses the 3.0 tolerance but is 2.5 % off and passes; 53.1
    // against 50 is 6.2 % off and fails.
    return Soll() != 0 && RoundOne(std::abs(Percent()) - 3.0) <= 0;
}

QString TCalibPair::SollText() const
{
    return FloatToStrPrec(4, 1, Soll()) + QLatin1Char(' ') + ForceUnitSymbol(FRicht);
}

QString TCalibPair::IstText() const
{
    return FloatToStrPrec(4, 1, Ist()) + QLatin1Char(' ') + ForceUnitSymbol(FRicht);
}

QString TCalibPair::DiffText() const
{
    return FloatToStrPrec(4, 1, Diff()) + QLatin1Char(' ') + ForceUnitSymbol(FRicht);
}

QString TCalibPair::PercentText() const
{
    const double percent = Percent();
    return std::isinf(percent) ? QStringLiteral("--") : FloatToStrPrec(3, 1, percent) + QStringLiteral(" %");
}

QString TCalibPair::RatingText() const
{
    return Valid() ? QStringLiteral("ok") : QStringLiteral("not ok");
}

QDate NextCalibrationDate(const QDate &today)
{
    // Starting from the first avoids days the target month lacks. 19 March leads to 1 March next
    // year, 20 March to 1 April; addMonths also carries December into January.
    const QDate first(today.year() + 1, today.month(), 1);
    return today.day() >= 20 ? first.addMonths(1) : first;
}

QString CertificateTemplate(const QString &calFile, const QString &installFolder, const QString &language)
{
    if (!calFile.isEmpty())
        return calFile;
    QString name = QStringLiteral("Kalibrierung.htm");
    if (language == QStringLiteral("en"))
        name = QStringLiteral("Calibration.htm");
    else if (language == QStringLiteral("fr"))
        name = QStringLiteral("Etalonnage.htm");
    return QDir(installFolder).filePath(QStringLiteral("Examples/") + name);
}
