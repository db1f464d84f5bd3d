#pragma once

#include "series/Series.Types.h"
#include "ui/controls/OCForm.h"

class QCheckBox;

// The options of the open series window ("Series.Option", caption "Einstellungen"): it reads them from the
// window when shown and writes them back on OK. Without a series window it shows the empty set and OK
// changes nothing.
class TFormReiheOpt : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormReiheOpt(QWidget *parent = nullptr);

    // The check boxes as options, and the options shown in them.
    TROptions Options() const;
    void ShowOptions(TROptions options);

    QCheckBox *CheckBox(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void RuleToggled(bool checked);

    QCheckBox *FCheckBoxRule;
    QCheckBox *FCheckBoxLimit;
    QCheckBox *FCheckBoxMove;
    QCheckBox *FCheckBoxSaveConfirm;
    QCheckBox *FCheckBoxConfProp;
    QCheckBox *FCheckBoxChart;
    QCheckBox *FCheckBoxAverage;
};
