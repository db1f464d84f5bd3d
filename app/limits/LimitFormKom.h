#pragma once

#include "app/limits/LimitForm.h"

// The limits of the bus standards with one closing edge: peak and effective force, pulse duration.
class TFormLimitKomX : public TFormLimit
{
    Q_OBJECT

public:
    explicit TFormLimitKomX(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditFpeakH;
    TUnitRealEdit *EditFeffH;
    TUnitRealEdit *EditTtot;
};

// The bus standard with main and secondary closing edges.
class TFormLimitKom : public TFormLimitKomX
{
    Q_OBJECT

public:
    explicit TFormLimitKom(QWidget *parent = nullptr);

protected:
    TUnitRealEdit *EditFpeakN;
    TUnitRealEdit *EditFeffN;
};
