#pragma once

#include "foundation/registry/RegNode.h"
#include "measurement/Rule.Points.h"
#include "measurement/Rule.Types.h"

#include <QStringList>

#include <limits>
#include <memory>

class TRow;
class TRows;
class TValPol;
class TRule;
class TRuleKein;
class TRuleKfz;
class TRuleApta;
class TRuleKom;
class TRuleKomX;
class TRuleTutX;
class TRuleTutF;
class TRuleTutH;
class TRuleTutG;
class TRuleTutJ;
class TRuleTutA;
class TRuleAufz;
class TRuleAufU;
class TRuleBahn;
class TRuleDB;
class TRuleBaX;
class TRuleBaX2;

// A rule is shared by counting holders: files, series entries, dialogs and message handlers hold it;
// the last release frees it. Used on the main thread only.
using PRule = std::shared_ptr<TRule>;

// Visitors over the concrete rule classes; a rule made for a standard that shares its class calls the
// operation of that class (a TRuleTutG made for richtTutI calls Visit(TRuleTutG &)).
class TRuleVisitor
{
public:
    virtual ~TRuleVisitor() = default;
    virtual void Visit(TRuleKein &rule) = 0;
    virtual void Visit(TRuleKfz &rule) = 0;
    virtual void Visit(TRuleApta &rule) = 0;
    virtual void Visit(TRuleKom &rule) = 0;
    virtual void Visit(TRuleKomX &rule) = 0;
    virtual void Visit(TRuleTutX &rule) = 0;
    virtual void Visit(TRuleTutF &rule) = 0;
    virtual void Visit(TRuleTutH &rule) = 0;
    virtual void Visit(TRuleTutG &rule) = 0;
    virtual void Visit(TRuleTutJ &rule) = 0;
    virtual void Visit(TRuleTutA &rule) = 0;
    virtual void Visit(TRuleAufz &rule) = 0;
    virtual void Visit(TRuleAufU &rule) = 0;
    virtual void Visit(TRuleBahn &rule) = 0;
    virtual void Visit(TRuleDB &rule) = 0;
    virtual void Visit(TRuleBaX &rule) = 0;
    virtual void Visit(TRuleBaX2 &rule) = 0;
};

// The evaluation object of one standard: the measurement's properties, limits, results and box data,
// created with the standard's defaults and the user's stored defaults (HKCU, under the standard's key,
// shared by every measurement of the standard).
class TRule : public IPointType, public ITestType
{
public:
    // The class of the standard; a reserved or unknown ordinal gives a TRuleKein for richtNil. Without
    // the defaults: callers follow with LoadDefault.
    static PRule CreateRule(TRichtlinie standard);
    // Releases the held rule and puts a new one of the standard there.
    static void CreateNewRule(PRule &rule, TRichtlinie standard);
    // A rule of the standard with its defaults that takes over remark, properties, box data and
    // measuring kind of the held rule, which it replaces (the user changes the standard).
    static void CreateRuleCopy(PRule &rule, TRichtlinie standard);
    static PRule AquireRule(const PRule &rule) { return rule; }
    static void FreeRule(PRule &rule) { rule.reset(); }
    // Nothing when both are the same rule; else the held rule is released and the new one shared.
    static void ExchangeRule(PRule &rule, const PRule &newRule);

    virtual ~TRule();
    TRule(const TRule &) = delete;
    TRule &operator=(const TRule &) = delete;

    TRichtlinie Richtlinie() const { return FRicht; }
    // Stored in the per-class part of Prop by the standard, clamped to its upper bound; read by the
    // rule class (0 for lifts).
    int MeasKind() const;
    void SetMeasKind(int value);
    // The error text of validation or loading, else the warning, else the failure text.
    QString Fehlermeldung() const;
    void SetFehlermeldung(const QString &text) { FFehlermeldung = text; }
    TRulePoint &Point() const;
    TPointType GetPointType() override;
    // MeasKind := the type's index (-1 for a type the rule does not offer).
    void SetPointType(TPointType type) override;
    void SetTestType(int value) override;
    int GetTestType() override;

    virtual void GetWarning(QString &text) const;
    virtual void GetFailText(QString &text) const;
    // Takes over what survives a change of the standard; limits and results stay the defaults.
    virtual void CopyRule(const TRule &source);
    // Whether the measuring kind of prop (read by this rule's standard) is the rule's.
    virtual bool EqualPropRes(const TProp &prop) const;
    // Whether the chart's force axis uses Fmax/Fauto (true) or Fmax2/Fauto2 of Limit.Bas.
    virtual bool IsDefaultMax() const;
    virtual void LoadedRows(TRows &rows);
    // Evaluates the force channel of a measured row into result item n (1..5); EInvalidOp for a row
    // whose time step is not a positive number.
    virtual void CalcResult(const TRow &row, int n) = 0;
    // Fills the summary item 0 from the row items.
    virtual void CalcAverage() = 0;
    // How CalcAverage combines the rows; result tables name their final row after it.
    virtual TSummaryKind SummaryKind() const { return skMean; }
    virtual void Validate();
    virtual bool HasValPol(int index) const;
    // The valid zone of row index in the force-over-time chart, appended to polygon.
    virtual void GetValPol(int index, TValPol &polygon) const;
    virtual void AfterLoad();
    virtual void Accept(TRuleVisitor &visitor) = 0;

    // Properties and limits from the defaults, box slots cleared to the box's default record.
    void LoadDefault();
    void LoadDefProps();
    void LoadDefLimits();
    // The stored default properties into prop (keeping its time of measurement) and the stored remark.
    void GetDefProp(TProp &prop, QString &remark);
    void SetDefProp(const TProp &prop, const QString &remark);
    void GetDefLimit(TLimit &limit);
    void SetDefLimit(const TLimit &limit);
    void GetMeasPoints(QStringList &list);
    void SetMeasPoints(const QStringList &list);
    // Byte comparison of the stored records.
    bool EqualLimit(const TLimit &limit) const;
    bool EqualProp(const TProp &prop) const;
    static void ClearStr(string64 &text) { text = string64(); }
    double MeasPointLimit() const;
    double MeasPointLimit2() const;
    double MeasPointLimitD() const;
    // A loaded measurement without rating is bad: "Ergebnisse fehlen".
    void ValidateAfterLoad();

    QString Bemerkung;
    TProp Prop;
    TPropX PropX;
    TLimit Limit;
    TRes Res;
    TSen Sen{};
    TValid Valid = fUndef;
    QString Law; // the standard's name when the limits were loaded

protected:
    explicit TRule(TRichtlinie standard);
    // The registry items of the text properties and of the limits, in front of next.
    virtual std::unique_ptr<TRegItem<>> RegTextItems(std::unique_ptr<TRegItem<>> next);
    virtual std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next);
    static int ReadMeasKind(const TProp &prop, TRichtlinie standard);
    // The point limit is at least the second chart maximum, or there is none.
    bool PointLimitReachesFmax2() const;

    TProp FDefProp;
    TLimit FDefLimit;
    QString FDefBemerkung;
    QString FFehlermeldung;

private:
    TPointType CurrentPointType() const;
    void LoadDefProps(TRegistry &reg);
    void LoadDefLimits(TRegistry &reg);
    TRegNode &RegProp();
    TRegNode &RegLimit();
    TRegNode &RegPoints();

    TRichtlinie FRicht;
    std::unique_ptr<TRegNode> FRegProp;
    std::unique_ptr<TRegNode> FRegLimit;
    std::unique_ptr<TRegNode> FRegPoints;
    QStringList FMeasPoints;
    mutable std::unique_ptr<TRulePoint> FPoint;
};

class TRuleBas : public TRule
{
public:
    void GetFailText(QString &text) const override;
    // Res := the default results of the standard.
    virtual void InitResults();
    // The pulse evaluation into the scratch results below.
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    // Calibration of the present boxes and the rating that the families start from.
    void Validate() override;
    // A file keeps no verdict on its boxes' calibration (the XML form holds none), only their calibration
    // dates and intervals and the measuring times: the verdict is taken from them as the evaluation takes
    // it, so a file opened shows the remark it showed after its run and shows after a new calculation.
    void AfterLoad() override;

protected:
    explicit TRuleBas(TRichtlinie standard);

    // The last row's pulse: peak, mean force while the pulses last, pulse duration, trigger time.
    double FResFmax = std::numeric_limits<double>::quiet_NaN();
    double FResFeff = std::numeric_limits<double>::quiet_NaN();
    double FResTp = std::numeric_limits<double>::quiet_NaN();
    double FResTb = std::numeric_limits<double>::quiet_NaN();
};

class TRuleForce : public TRuleBas
{
public:
    // The spring rate of the first box slot: N/m, or lbf/in for pound-force standards.
    virtual double ForceRange() const;
    // The closing speed from the force rise after the trigger; speed keeps its value when the rise
    // cannot be found.
    void CalcSpeed(const TRow &row, double &speed, double peak) const;

protected:
    using TRuleBas::TRuleBas;
};

class TRuleCom : public TRuleForce
{
public:
    void CalcResult(const TRow &row, int n) override;
    void GetFailText(QString &text) const override;

protected:
    using TRuleForce::TRuleForce;
};

class TRuleKein : public TRuleCom
{
public:
    explicit TRuleKein(TRichtlinie standard) : TRuleCom(standard) {}
    bool IsDefaultMax() const override;
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    void Validate() override;
    void GetValPol(int index, TValPol &polygon) const override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleKfz : public TRuleCom
{
public:
    explicit TRuleKfz(TRichtlinie standard) : TRuleCom(standard) {}
    void CalcAverage() override;
    TSummaryKind SummaryKind() const override { return skMaximum; }
    void Validate() override;
    void GetValPol(int index, TValPol &polygon) const override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleApta : public TRuleKfz
{
public:
    explicit TRuleApta(TRichtlinie standard) : TRuleKfz(standard) {}
    void Validate() override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleKomX : public TRuleForce
{
public:
    explicit TRuleKomX(TRichtlinie standard) : TRuleForce(standard) {}
    // Also resets the test kind.
    void CopyRule(const TRule &source) override;
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    void Validate() override;
    void GetFailText(QString &text) const override;
    void GetValPol(int index, TValPol &polygon) const override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleKom : public TRuleKomX
{
public:
    explicit TRuleKom(TRichtlinie standard) : TRuleKomX(standard) {}
    // Test type 2 (intermediate test) sets the test kind 1, any other value 0.
    void SetTestType(int value) override;
    int GetTestType() override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegTextItems(std::unique_ptr<TRegItem<>> next) override;
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleTut : public TRuleForce
{
public:
    // Also takes the drive when the source is a door and gate rule.
    void CopyRule(const TRule &source) override;
    bool IsDefaultMax() const override;
    // Dynamic, static and residual phase with the highest static force.
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    void Validate() override;
    void GetFailText(QString &text) const override;
    void GetValPol(int index, TValPol &polygon) const override;

protected:
    using TRuleForce::TRuleForce;
    // The dynamic phase extended by rebounds, with the mean static force.
    void CalcDynamicPhase(const TRow &row, int n);
    // Which of the ratings count for the standard.
    virtual void ValidateTut() = 0;
    std::unique_ptr<TRegItem<>> RegTextItems(std::unique_ptr<TRegItem<>> next) override;
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

#define MORV_RULE_TUT(Name)                                                                                  \
    class Name : public TRuleTut                                                                             \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(TRichtlinie standard) : TRuleTut(standard) {}                                          \
        void CalcResult(const TRow &row, int n) override;                                                    \
        void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }                                \
                                                                                                             \
    protected:                                                                                               \
        void ValidateTut() override;                                                                         \
    }
MORV_RULE_TUT(TRuleTutX);
MORV_RULE_TUT(TRuleTutF);
MORV_RULE_TUT(TRuleTutG);
MORV_RULE_TUT(TRuleTutH);
MORV_RULE_TUT(TRuleTutJ);
MORV_RULE_TUT(TRuleTutA);
#undef MORV_RULE_TUT

class TRuleAufz : public TRuleForce
{
public:
    explicit TRuleAufz(TRichtlinie standard) : TRuleForce(standard) {}
    // The box's spring rate, or 25000 N/m (142.75... lbf/in for inch standards) when the box gives 0.
    double ForceRange() const override;
    // The peak force at which the energy reaches its limit.
    double FpeakLimit() const;
    // Only the first row counts: peak, static force, energy and speed.
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    void Validate() override;
    void GetFailText(QString &text) const override;
    bool HasValPol(int index) const override;
    void GetValPol(int index, TValPol &polygon) const override;
    void AfterLoad() override;
    void LoadedRows(TRows &rows) override;
    // The mean smoothed force of the calmest stretch of at least 0.15 s above the trigger, 0 when
    // none; the stretch goes to FTstatBeg/FTstatEnd.
    double CalcStaticForce(const TRow &row);
    // The static force is never below the box's stored force offset.
    void ApplyStaticOffset();
    double TstatBeg() const { return FTstatBeg; }
    double TstatEnd() const { return FTstatEnd; }
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;

private:
    double FTstatBeg = 0.0; // seconds from the first sample of the row
    double FTstatEnd = 0.0;
};

class TRuleAufU : public TRuleAufz
{
public:
    explicit TRuleAufU(TRichtlinie standard) : TRuleAufz(standard) {}
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }
};

class TRuleBahn : public TRuleForce
{
public:
    explicit TRuleBahn(TRichtlinie standard) : TRuleForce(standard) {}
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    void Validate() override;
    void GetFailText(QString &text) const override;
    void GetValPol(int index, TValPol &polygon) const override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleDB : public TRuleBahn
{
public:
    explicit TRuleDB(TRichtlinie standard) : TRuleBahn(standard) {}
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleBaX : public TRuleForce
{
public:
    explicit TRuleBaX(TRichtlinie standard) : TRuleForce(standard) {}
    // The box's spring rate, or 10000 N/m when the box gives 0.
    double ForceRange() const override;
    bool IsDefaultMax() const override;
    void CalcResult(const TRow &row, int n) override;
    void CalcAverage() override;
    // The maximum from the 2019 editions on, the mean before.
    TSummaryKind SummaryKind() const override;
    void Validate() override;
    void GetFailText(QString &text) const override;
    void GetValPol(int index, TValPol &polygon) const override;
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }

protected:
    std::unique_ptr<TRegItem<>> RegLimitItems(std::unique_ptr<TRegItem<>> next) override;
};

class TRuleBaX2 : public TRuleBaX
{
public:
    explicit TRuleBaX2(TRichtlinie standard) : TRuleBaX(standard) {}
    void Accept(TRuleVisitor &visitor) override { visitor.Visit(*this); }
};
