#pragma once

#include "app/charts/Chart.View.h"
#include "measurement/Rule.Classes.h"

#include <QWidget>

// A form that is never shown: it hosts the chart that series reports draw into their pages. ChartStat
// holds six series ("1" to "6", each in its own colour) and writes their legend under the plot;
// ChartDyn takes as many series as a report needs when six are not enough, all in the first series'
// colour and without a legend. Main thread only.
class TFormPaint : public QWidget
{
    Q_OBJECT

public:
    explicit TFormPaint(QWidget *parent = nullptr);
    ~TFormPaint() override;

    TChart *ChartStat() const { return FChartStat; }
    TChart *ChartDyn() const { return FChartDyn; }

    // Prepares the chart for count series: the dynamic chart with count new series when count exceeds
    // six, else the static chart with its six series hidden (filling one shows it again).
    void InitChart(int count);
    // Empties the static chart's series and removes the dynamic chart's.
    void DoneChart();
    // The chart in use.
    TChart *Chart() const { return FIsDyn ? FChartDyn : FChartStat; }
    // Series index (0-based) of the chart in use; nullptr outside.
    TLineSeries *GetLine(int index) const;
    bool IsDyn() const { return FIsDyn; }

    // The rule whose limits and units the report chart follows; held until another is set.
    const PRule &Rule() const { return FRule; }
    void SetRule(const PRule &rule);

private:
    TChart *NewChart(int tag);

    TChart *FChartStat;
    TChart *FChartDyn;
    PRule FRule;
    bool FIsDyn = false;
};
