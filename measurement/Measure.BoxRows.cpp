/*
 * Turns the curves of a box measurement into the force and travel channels of a row. SetBoxRows
 * chooses the way: without travel it only passes the force to SetBoxForce, and interleaved samples
 * are parted first. The force is set before the travel, so its rate has been checked by the time
 * the travel's Delta is divided from it.
 */
#include "measurement/Measure.BoxRows.h"

#include "box/protocol/Sensor.Interleave.h"
#include "measurement/Rows.h"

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
    // The negated comparison also catches NaN; an infinite rate would give a Delta of 0.
    if (!(curve.Rate > 0.0) || !std::isfinite(curve.Rate))
        throw EMorvellant(Tr("Die Abtastrate %1 der Messung ist ungültig.").arg(curve.Rate));
    // Fewer samples than announced are accepted, and a coded curve is not counted here.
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

void SetBoxRows(TRow &row, TRichtlinie standard, const TBoxMeasurement &measurement)
{
    const TErgebnis &ergebnis = measurement.Item.Ergebnis;
    const int skew = ergebnis.Interleave;
    // With an interleave of 0 the travel is dropped, even if the measurement holds travel samples.
    if (skew == 0 || measurement.TravelForm == btrNone) {
        SetBoxForce(row, ergebnis, standard, measurement.Force);
        return;
    }
    TBoxCurve force = measurement.Force;
    TSamples travel = measurement.Travel;
    if (measurement.TravelForm == btrInterleaved) {
        // Codec bytes stand for whole units, samples for box digits: the channels are parted from
        // samples only.
        if (force.Codec != cdNone)
            throw EMorvellant(
                Tr("Eine codierte Kraftkurve mit eingeschobenen Wegdaten kann nicht geteilt werden."));
        TInterleaved parted = SplitInterleaved(force.Samples, skew);
        force.Samples = std::move(parted.Force);
        travel = std::move(parted.Travel);
    }
    SetBoxForce(row, ergebnis, standard, force);
    TRowData data;
    data.Form.Delta = 1.0 / force.Rate;
    data.Form.Physic = StandardLengthUnit(standard);
    data.Form.Layout = Discrete;
    // Delta stays the force's sampling interval and the interleave goes into Skew alone: rate 1000
    // and interleave 10 give Delta 0.001 and Skew 10.
    data.Form.Skew = skew;
    data.Form.Scalar = measurement.Increment;
    data.Form.Offset = measurement.TravelOffset;
    data.Pack = std::move(travel);
    row.SetData_S(data);
}
