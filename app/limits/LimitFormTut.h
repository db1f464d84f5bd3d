#pragma once

#include "app/limits/LimitForm.h"

class QComboBox;

// The limits of the gate and door standards: the dynamic threshold, peak forces by opening width, the
// static force and the durations; the rest force belongs to the descendants.
class TFormLimitTut : public TFormLimit2
{
    Q_OBJECT

public:
    explicit TFormLimitTut(QWidget *parent = nullptr);

protected:
    // The rest-force edit at y, captioned as LabelFrest says.
    TUnitRealEdit *AddFrest(int y);
    TUnitRealEdit *AddFpeakM(int y);

    TUnitRealEdit *EditFdyn;
    TUnitRealEdit *EditFpeakL;
    TUnitRealEdit *EditFpeakH;
    TUnitRealEdit *EditFstat;
    TUnitRealEdit *EditTtot;
    TUnitRealEdit *EditTdyn;
    QLabel *LabelFrest;
};

class TFormLimitTutF : public TFormLimitTut
{
    Q_OBJECT

public:
    explicit TFormLimitTutF(QWidget *parent = nullptr);
};

// With the period of the overshoots in the static phase and their damping (the damping edit is hidden;
// its value passes through).
class TFormLimitTut2 : public TFormLimitTut
{
    Q_OBJECT

public:
    explicit TFormLimitTut2(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditTper;
    TUnitRealEdit *EditDaempfung;
};

class TFormLimitTutG : public TFormLimitTut2
{
    Q_OBJECT

public:
    explicit TFormLimitTutG(QWidget *parent = nullptr);
};

// The rest force is picked from the usual values or typed; a text that is no number keeps the value.
class TFormLimitTutX : public TFormLimitTut2
{
    Q_OBJECT

public:
    explicit TFormLimitTutX(QWidget *parent = nullptr);

protected:
    void GetData(const TLimit &limit) override;
    void SetData(TLimit &limit) override;

    QComboBox *EditFrest;
    QLabel *UnitLabelFrest;
};

class TFormLimitTutH : public TFormLimitTut
{
    Q_OBJECT

public:
    explicit TFormLimitTutH(QWidget *parent = nullptr);
};

class TFormLimitTutA : public TFormLimitTut
{
    Q_OBJECT

public:
    explicit TFormLimitTutA(QWidget *parent = nullptr);
};
