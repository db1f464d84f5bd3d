#pragma once

#include "app/limits/LimitForm.h"

// The limits of the rail-vehicle standards: peak force, effective force of the first and of all
// closings.
class TFormLimitBahn : public TFormLimit
{
    Q_OBJECT

public:
    explicit TFormLimitBahn(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditFpeak;
    TUnitRealEdit *EditFeff1;
    TUnitRealEdit *EditFeffA;
};

// With the effective force of each of six closings.
class TFormLimitDB : public TFormLimitBahn
{
    Q_OBJECT

public:
    explicit TFormLimitDB(QWidget *parent = nullptr);
};
