#include "measurement/Measure.BoxRows.h"

#include "measurement/Rows.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>

#include <cmath>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Measure.BoxRows", text);
}
} // namespace

void SetBoxForce(TRow &row, const TErgebnis &ergebnis, TRichtlinie standard, const TBoxCurve &curve)
{
    if (!(curve.Rate > 0.0) || !std::isfinite(curve.Rate))
        throw EMorvellant(Tr("Die Abtastrate %1 der Messung ist ungültig.").arg(curve.Rate));
    if (curve.Codec == cdNone && curve.Samples.size() > ergebnis.Vol)
        throw EMorvellant(Tr("Die Messung liefert %1 Werte, angekündigt waren %2.")
                              .arg(curve.Samples.size())
                              .arg(ergebnis.Vol));
    TRowData data;
    data.Form.Delta = 1.0 / curve.Rate;
    data.Form.Physic = StandardForceUnit(standard);
    data.Form.Codec = curve.Codec;
    data.Form.Layout = Discrete;
    data.Form.Skew = 1;
    data.Form.Scalar = 1.0;
    if (curve.Codec == cdNone) {
        data.Pack = curve.Samples;
    } else {
        data.Raw = curve.Coded;
        row.F().SetPackCount(ergebnis.Vol);
    }
    row.SetData_F(data);
}
