#pragma once

#include "app/limits/LimitForm.h"

class QCheckBox;

// The limits of the rail-vehicle standards from 2015 on: peak forces by opening width, the pulse
// duration (switched on by its check box) and the energy.
class TFormLimitBaX2 : public TFormLimit2
{
    Q_OBJECT

public:
    explicit TFormLimitBaX2(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditTtot;
    QCheckBox *CheckTp;
};

// With one force-axis maximum only; the second one passes through.
class TFormLimitBaX : public TFormLimitBaX2
{
    Q_OBJECT

public:
    explicit TFormLimitBaX(QWidget *parent = nullptr);
};
