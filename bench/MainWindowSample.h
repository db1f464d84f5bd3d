#pragma once

// A measurement with the main window's six charts, as the window holds it when it redraws or prints:
// the benchmarks that draw the window's charts or print its protocol share it.
#include "app/paint/Main.Charts.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"

#include <QWidget>

#include <memory>

struct TMainWindowSample
{
    PRule Rule;
    TRows Rows;
    QWidget Panel;
    std::unique_ptr<TChartManager> Charts;

    // rows rows of samples each, in a panel of the given size showing all charts at once.
    TMainWindowSample(int rows, int samples, MeasSample::TTravel travel, QSize panel);
};
