#pragma once

#include "app/limits/LimitForm.h"

// The limits of the lift standards: the energy and the static force.
class TFormLimitAufz : public TFormLimit
{
    Q_OBJECT

public:
    explicit TFormLimitAufz(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditEnergy;
    TUnitRealEdit *EditFstat;
};

// The lift standard in pound-force and foot-pounds.
class TFormLimitAuf3 : public TFormLimitAufz
{
    Q_OBJECT

public:
    explicit TFormLimitAuf3(QWidget *parent = nullptr);
};
