#pragma once

#include "measurement/Rule.Classes.h"

#include <memory>

class TSerialCommon;

// The processing behind a series window: the common state (agents, validation, reviews), the series
// rule that the properties, the points and the report follow, and the class-wide owner lists of points
// and measurements while the series lives. A kind of series opens and closes its lists. Main thread only.
class TSeriesBase
{
public:
    explicit TSeriesBase(std::unique_ptr<TSerialCommon> common);
    virtual ~TSeriesBase();
    TSeriesBase(const TSeriesBase &) = delete;
    TSeriesBase &operator=(const TSeriesBase &) = delete;

    TSerialCommon &Common() const { return *FCommon; }
    // The series rule; empty until the first CreateRule or ChangeRule.
    const PRule &Rule() const { return FRule; }

    // A new rule of the standard becomes the series rule.
    void CreateRule(TRichtlinie standard);
    // The series rule becomes rule (shared), or a new rule of the standard; the date of the properties
    // stays that of the rule before.
    void ChangeRule(const PRule &rule);
    void ChangeRule(TRichtlinie standard);

    virtual void OpenSeries() = 0;
    // Lets go of every point and measurement the series made; the kind of series closes its lists.
    virtual void CloseSeries();

protected:
    // The owner lists of points and measurements: made for the series' life, freed with it.
    static void CreateList();
    static void DestroyList();
    // The limits of the new rule are the standard's defaults; other windows hear of the rule.
    virtual void RuleChanged();

private:
    std::unique_ptr<TSerialCommon> FCommon;
    PRule FRule;
};
