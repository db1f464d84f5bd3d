#pragma once

#include "ui/controls/OCForm.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
struct TExportOptions;

// The details of the result-export format: several lines per result, a headline, date with or without
// time, the value separator (CSV only; Q-DAS has its own) and the decimal separator. Edits the options
// dialog's working copy of the export options; registered as "ExpFormat" and freed when closed. Main
// thread only.
class TFormExpFormat : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormExpFormat(QWidget *parent = nullptr);

    void LoadFormat();
    // On OK: a comma never serves as both separators, so comma and comma stores the point as decimal
    // separator.
    void StoreFormat();
    int exec() override;

    QCheckBox *CheckBox4Lines() const { return FCheckBox4Lines; }
    QCheckBox *CheckBoxHeadline() const { return FCheckBoxHeadline; }
    QRadioButton *RadioDate(int index) const { return FRadioDatum[index]; }
    QComboBox *ComboBoxValSep() const { return FComboBoxValSep; }
    QComboBox *ComboBoxDecSep() const { return FComboBoxDecSep; }

protected:
    // Shows the button panel in the dialog colour.
    void showEvent(QShowEvent *event) override;

private:
    TExportOptions &FWork;
    QCheckBox *FCheckBox4Lines;
    QCheckBox *FCheckBoxHeadline;
    QRadioButton *FRadioDatum[2];
    QComboBox *FComboBoxValSep;
    QComboBox *FComboBoxDecSep;
};
