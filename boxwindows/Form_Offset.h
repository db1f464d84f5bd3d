#pragma once

#include "ui/controls/OCForm.h"

class TUnitRealEdit;

// The dialog "Offset": the travel offset of the measuring window in the length unit of its standard.
class TFormOffset : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormOffset(QWidget *owner);

    TUnitRealEdit *EditOffset() const { return FEditOffset; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TUnitRealEdit *FEditOffset;
};
