#pragma once

#include "app/limits/Form_Buttons.h"
#include "foundation/physics/Physics.h"
#include "measurement/Rule.Types.h"

#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class TDlgDialogRule;
class TRealEdit;
class TRule;
class TUnitRealEdit;

// The limits dialog of a measurement: the chart scaling (time and force axis), the trigger threshold
// and the limits of the standard's family, each descendant adding its own. It is made by the form
// manager under the name "Limits" for the standard of the open measurement, takes the first rule sent
// to it over the dialog bus, edits a working copy of the rule's limits and writes them back on OK when
// they differ or the standard's display name changed. Stored values outside an edit's range are shown
// at the nearer bound and the dialog says so before anything is saved. Closing frees the dialog.
class TFormLimit : public TFormButtons
{
    Q_OBJECT

public:
    explicit TFormLimit(QWidget *parent = nullptr);
    ~TFormLimit() override;

    // Shows the rule's limits modally through the look "Limits"; true when limits or the standard's
    // name were taken into the rule.
    bool Execute(TRule &rule);
    // "caption: stored → shown" for every value that had to be brought into its edit's range.
    const QStringList &ClampedValues() const { return FClamped; }

    // The standard's display name as the dialog will store it in the rule.
    QString Law;
    // The edited rule, not owned.
    TRule *Rule = nullptr;

protected:
    enum TQuantity
    {
        qForce,  // newton (or pound-force), at most 2000, 1 decimal
        qTime,   // seconds, at most 10, 2 decimals
        qEnergy, // joule (or foot-pound), at most 2000, 1 decimal
    };
    using TField = std::function<double &(TLimit &limit)>;

    // A limit edit 57 pixels wide at x 290 and y, its caption to its left, bound to a field of TLimit.
    TUnitRealEdit *AddLimit(const char *name, const QString &caption, int y, const QString &hint,
                            TQuantity quantity, TField field);
    // A check box at x in the row of edit that switches the limit on; a limit of 0 counts as off.
    QCheckBox *AddSwitch(TUnitRealEdit *edit, const char *name, int x, const QString &hint);
    void MoveRow(QWidget *edit, int y);
    void SetEditUnit(TUnitRealEdit *edit, TPhysUnit unit, int digits);

    // Shows the limits in the controls, and writes the controls into the limits.
    virtual void GetData(const TLimit &limit);
    virtual void SetData(TLimit &limit);
    // Shows value in edit; a value outside the edit's range is noted as clamped.
    void ShowValue(TRealEdit &edit, double value);

    void showEvent(QShowEvent *event) override;
    // A modal run that ends closes the dialog, which frees it.
    void done(int result) override;

    QLabel *LabelSkalierung;
    QFrame *BevelSkalierung;
    QGroupBox *GroupBoxZeit;
    QCheckBox *CheckBoxTmin;
    TUnitRealEdit *EditTmin;
    QLabel *LabelTmax;
    QCheckBox *CheckBoxTmax;
    TUnitRealEdit *EditTmax;
    QGroupBox *GroupBoxKraft;
    QLabel *LabelFmax;
    QCheckBox *CheckBoxFmax;
    TUnitRealEdit *EditFmax;
    QLabel *LabelGrenzwerte;
    QFrame *BevelGrenzwerte;
    TUnitRealEdit *EditFtrigg;
    // Says which stored values the dialog shows adjusted; hidden when none.
    QLabel *LabelClamped;

private:
    struct TRow
    {
        TUnitRealEdit *Edit;
        TField Field;
        QCheckBox *Switch = nullptr;
    };

    void OnDialogRule(TDlgDialogRule &message);
    void Unsubscribe();
    void ButtonSaveClick();
    void ButtonStandardClick();
    void UpdateLaw();
    void UpdateCaption();
    void ShowClamped();
    // The frames grow with the rows of the descendants.
    void FitFrames();

    std::vector<TRow> FRows;
    int FSubscription = 0;
    bool FDataChanged = false;
    QStringList FClamped;
};

// The limits dialog with a second force-axis maximum for small peak forces.
class TFormLimit2 : public TFormLimit
{
    Q_OBJECT

public:
    explicit TFormLimit2(QWidget *parent = nullptr);

protected:
    void GetData(const TLimit &limit) override;
    void SetData(TLimit &limit) override;

    QLabel *LabelFmaxL;
    QCheckBox *CheckBoxFmaxL;
    TUnitRealEdit *EditFmaxL;
};
