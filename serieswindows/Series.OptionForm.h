#pragma once

#include "series/Series.Types.h"
#include "serieswindows/Series.OptionLink.h"
#include "ui/controls/OCForm.h"

#include <functional>

class QCheckBox;

// The options of the open series window ("Series.Option", caption "Einstellungen"): it reads them from the
// window that link answers when shown and writes them back on OK. It asks link each time, as the window
// may close while the dialog is kept. Without a series window (no link, or it answers nullptr) it shows
// the empty set and OK changes nothing.
class TFormReiheOpt : public TFormOC
{
    Q_OBJECT

public:
    using TLink = std::function<IOptionLink *()>;

    explicit TFormReiheOpt(QWidget *parent = nullptr, TLink link = {});

    // The check boxes as options, and the options shown in them.
    TROptions Options() const;
    void ShowOptions(TROptions options);

    QCheckBox *CheckBox(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void RuleToggled(bool checked);

    // The open series window; nullptr for none.
    IOptionLink *Link() const;

    TLink FLink;

    QCheckBox *FCheckBoxRule;
    QCheckBox *FCheckBoxLimit;
    QCheckBox *FCheckBoxMove;
    QCheckBox *FCheckBoxSaveConfirm;
    QCheckBox *FCheckBoxConfProp;
    QCheckBox *FCheckBoxChart;
    QCheckBox *FCheckBoxAverage;
};
