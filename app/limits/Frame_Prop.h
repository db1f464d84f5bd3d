#pragma once

#include "measurement/Rule.Types.h"
#include "ui/controls/FormTypes.h"

#include <QEvent>
#include <QStringList>

#include <memory>

class QComboBox;
class TLabelComboBox;
class TLabelDateTimePicker;
class TLabelEdit;
class TPropList;
class TRule;
using PRule = std::shared_ptr<TRule>;

// Posted to the window that holds a property frame when the user picked another standard in it: the
// window swaps or rebinds the frame after the combo's change has finished.
class TRuleChangeEvent : public QEvent
{
public:
    static const QEvent::Type EventType;
    explicit TRuleChangeEvent(TRichtlinie standard) : QEvent(EventType), Standard(standard) {}
    TRichtlinie Standard;
};

// The properties of a measurement (tester, customer, object, system, measuring kind and point, date)
// in a frame: in the properties dialog, in the series window (without measuring kind and point), and
// unshown to turn a measurement's properties into a property list. Each standard family has a
// descendant. The frame holds a share of its rule. Showing a rule never writes into it: a measuring
// time of 0 is shown as now and goes into the rule only when the edit is taken.
class TFrameProp : public TFrame
{
    Q_OBJECT

public:
    explicit TFrameProp(QWidget *parent = nullptr);
    ~TFrameProp() override;

    const PRule &Rule() const { return FRule; }
    TRichtlinie Richtlinie() const { return FRichtlinie; }
    bool Dirty() const { return FDirty; }
    void SetDirty(bool dirty) { FDirty = dirty; }

    // Binds the frame to the rule and shows its properties.
    void BeforeAny(const PRule &rule);
    // As BeforeAny, for editing: the standard's measuring-point names, the tester history and the
    // rows laid out for a measurement or a series.
    void BeforeEdit(const PRule &rule, bool series, bool dirty);
    // Takes the edit into the rule and stores the tester history; true when properties or point names
    // changed.
    bool AfterEdit();
    // Switches to a rule of another standard that takes over what was entered; the frame (or newFrame)
    // then shares the new rule, the old rule stays as it was.
    void RuleChange(TRichtlinie richt, TFrameProp *newFrame);
    // Takes the edit into the rule without storing anything (the series window leaves the page).
    void CloseEdit();
    // Stores the tester history: a new name on top, at most eight.
    void SaveEdit();
    void LoadFrame();

    virtual void GetData(TProp &prop);
    virtual void SetData(const TProp &prop);
    QStringList GetMesspunkte() const;
    void SetMesspunkte(const QStringList &punkte);
    void GetPropList(TPropList &list);

    // The width the rows' controls reach at their fixed places, at the frame's height.
    QSize sizeHint() const override;

    TLabelComboBox *EditRichtlinie;
    TLabelComboBox *EditPruefer;
    TLabelEdit *EditKunde;
    TLabelEdit *EditObjekt;
    TLabelEdit *EditSystem;
    TLabelComboBox *EditMessart;
    TLabelComboBox *EditMesspunkt;
    TLabelDateTimePicker *EditDatum;

protected:
    // The family's items of the property list.
    virtual void AddProps(TPropList &list);
    // A labelled combo or edit in the frame's row at y.
    TLabelComboBox *AddCombo(const char *name, const QString &caption, int y, const QString &hint,
                             bool editable);
    TLabelEdit *AddEdit(const char *name, const QString &caption, int y, const QString &hint);
    // Moves the rows from y on one row down (a family's extra row goes there).
    void InsertRow(int y);
    int Pitch() const;

private:
    void EditRichtlinieChange();
    void LayoutRows();

    PRule FRule;
    TRichtlinie FRichtlinie = richtNil;
    bool FSeries = false;
    bool FDirty = false;
    bool FNeueMesspunkte = false;
    bool FNoNeueMessp = false;
};

// The tester history shared by every instance of the program, newest first.
QStringList ReadTesterHistory();
void WriteTesterHistory(const QStringList &names);
