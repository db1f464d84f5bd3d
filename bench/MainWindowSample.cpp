/*
 * Builds a rule, fills rows by it, then sets up the charts on both.
 */
#include "MainWindowSample.h"

TMainWindowSample::TMainWindowSample(int rows, int samples, MeasSample::TTravel travel, QSize panel)
{
    // Comes before CreateRule, because the rule reads its defaults from the registry hives in this
    // folder.
    MeasSample::WorkFolder();
    Rule = TRule::CreateRule(richtKfz1);
    MeasSample::Fill(*Rule, Rows, rows, samples, travel);
    Panel.resize(panel);
    Charts = std::make_unique<TChartManager>(&Panel, nullptr);
    Charts->EnterRows(Rule, Rows);
    Charts->AdjustAxis(*Rule);
    Charts->AdjustSwitch(StandardChartStyle(Rule->Richtlinie()), rows, false);
    Charts->SwitchMulti();
}
