#pragma once

#include "app/charts/Chart.View.h"
#include "measurement/Files.Meas.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TRows;

// What the chart tests share: a measurement saved as a ".qzdx" file and opened again, rows made to
// order, and the pixels of a chart drawn offscreen.
namespace ChartFixture {

// A measurement of the standard with count rows of samples each (the sample pulses of the
// measurement tests), saved into folder and opened from there.
std::unique_ptr<TMeasFile> SavedMeasurement(const QTemporaryDir &folder, TRichtlinie standard, int count,
                                            int samples = 1500);

// A row whose force at sample i is force(i), samples delta seconds apart.
void AddRow(TRows &rows, int count, double delta, const std::function<double(int)> &force);

// The chart drawn into an image of its size, as the screen shows it.
QImage Render(TChart &chart);
// How many pixels of rect have the colour, or one whose red, green and blue differ from it by at most
// tolerance together (texts are drawn with smoothed edges).
int CountPixels(const QImage &image, const QRect &rect, const QColor &color, int tolerance = 0);
// Whether a pixel of the column x within top..bottom has the colour.
bool ColumnHas(const QImage &image, int x, int top, int bottom, const QColor &color);

} // namespace ChartFixture
