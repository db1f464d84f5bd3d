#pragma once

#include "foundation/base/Global.h"

#include <QDate>
#include <QString>

// One calibration pair: the reference value and the value of the box under test at one force, with the
// raw value of the box under test; forces in the unit of the pair's standard. The name keeps clear of
// the box's live-value record.
class TCalibPair
{
public:
    TCalibPair(TRichtlinie standard, double raw, double soll, double ist);

    double Rohwert() const { return FRohwert; }
    double Sollwert() const { return FSollwert; }
    double Istwert() const { return FIstwert; }
    void SetSollwert(double value) { FSollwert = value; }

    // The absolute tolerance: 3.0 N, or 1.0 lbf for the pound-force standards.
    double Tolerance() const;
    // Reference, value and difference as shown: rounded to one decimal, halves to the even neighbour.
    double Soll() const;
    double Ist() const;
    double Diff() const;
    // 100 × Diff / Soll to one decimal; plus infinity for a reference of 0.
    double Percent() const;
    // Good when the difference lies within the tolerance or within 3 % of the reference.
    bool Valid() const;

    // The list row's texts: reference, value, difference with the unit, the percentage ("--" for a
    // reference of 0) and the rating ("ok", "not ok").
    QString SollText() const;
    QString IstText() const;
    QString DiffText() const;
    QString PercentText() const;
    QString RatingText() const;

private:
    TRichtlinie FRicht;
    double FRohwert;
    double FSollwert;
    double FIstwert;
};

// The next calibration: one year after today on the first of the month, from the 20th on the first of
// the month after that.
QDate NextCalibrationDate(const QDate &today);

// The certificate template: the stored one (calFile), else the examples folder's template of the user
// interface's language; a language without a template of its own takes the German one.
QString CertificateTemplate(const QString &calFile, const QString &installFolder, const QString &language);
