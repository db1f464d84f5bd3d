#pragma once

#include "app/limits/LimitForm.h"

// The limits of the vehicle standards: the peak force.
class TFormLimitKfz : public TFormLimit
{
    Q_OBJECT

public:
    explicit TFormLimitKfz(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditFpeak;
};

// The vehicle standard in pound-force: peak and effective force.
class TFormLimitApta : public TFormLimitKfz
{
    Q_OBJECT

public:
    explicit TFormLimitApta(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditFeff;
};
