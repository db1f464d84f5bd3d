#pragma once

#include "boxwindows/Adjust.Model.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// What makes a value steady, from the options: raw digits, newtons, milliseconds.
struct TStability
{
    int Roh = 10;
    int TolNewton = 5;
    int TimeMs = 3000;
};

enum TMess
{
    mRoh,
    mKraft,
    mWeg
};

// One displayed live value with stability detection: shows the value in a panel (a label), tells when it
// has settled (within its tolerance for the stability time), and falls back to manual entry in an edit
// laid over the panel when its box is offline. A value that is no number is never present and never
// steady. Main thread only; the window owns the widgets and this object.
class TMesswert : public IHandleMeasure
{
public:
    // edit may be null: no manual entry.
    TMesswert(QLabel &panel, TMess mess, QLineEdit *edit, QLabel &label, const TStability &stability);
    virtual ~TMesswert() = default;
    TMesswert(const TMesswert &) = delete;
    TMesswert &operator=(const TMesswert &) = delete;

    // Units and tolerances of the standard; the label shows the unit behind its caption.
    void SetRichtlinie(TRichtlinie value);
    void Enter(const TMeasValue &messung) override;
    void Reset(bool all) override;
    // The stability clock moves on.
    virtual void Update();
    // Sets the value as it is, steady when it exists.
    void SetMessungDirect(bool exist, double value);
    // The value (or, for NaN, the steady value) is taken into the series.
    void Complete(double value);
    // A value exists and lies more than the minimum step above the last one taken.
    bool IsNext() const;
    // Switches between panel and edit by the box's state; true when it just switched to the edit.
    bool IsManual(bool online);
    void Focus();

    bool Exist() const { return FExist; }
    bool Stabil() const { return FStabil; }
    double Messwert() const { return FMesswert; }
    double Rohwert() const { return FRohwert; }
    double Zuletzt() const { return FZuletzt; }
    double Ruhewert() const { return FRuhewert; }
    double Toleranz() const { return FToleranz; }
    double MinDelta() const { return FMinDelta; }
    TMess Mess() const { return FMess; }
    // Called after every display refresh.
    std::function<void()> OnUpdate;

    // Milliseconds of a steady clock, for the stability and offline times.
    static qint64 Now();

protected:
    void Refresh();
    void SetWert(double value);

    QLabel &FPanel;
    QLabel &FLabel;
    QLineEdit *FEdit;
    QString FTitel;
    TMess FMess;
    TStability FStability;
    TRichtlinie FRicht = richtKein;
    qint64 FOffDelay = 0;
    double FMesswert = 0.0;
    double FRohwert = 0.0;
    double FZuletzt;
    qint64 FZeitpunkt = 0;
    double FToleranz = 0.0;
    qint64 FStabilzeit = 0;
    double FMinDelta = 0.0;
    bool FExist = false;
    double FRuhewert = 0.0;
    bool FStabil = false;
    bool FSetting = false;
};

// The travel of a dial gauge: a travel of 0 (the gauge's start) is present and steady at once.
class TWegwert : public TMesswert
{
public:
    using TMesswert::TMesswert;
    void Update() override;
    void Reset(bool all) override;
};
