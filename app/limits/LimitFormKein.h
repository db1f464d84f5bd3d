#pragma once

#include "app/limits/LimitForm.h"

// The limits of the measurement without standard: peak and effective force for small and large peak
// forces and the pulse duration, each switched on by its check box.
class TFormLimitKein : public TFormLimit2
{
    Q_OBJECT

public:
    explicit TFormLimitKein(QWidget *parent = nullptr);
};
