/*
 * Derives the shared style colours from one face colour by shifting its luminance. A face of
 * luminance 200 gives 210, 188, 176 and, for charts, 220.
 */
#include "app/main/Main.StyleColors.h"

#include <algorithm>

QColor clStyleLight;
QColor clStyleDark;
QColor clStyleDarker;
QColor clStyleChart;

namespace {
constexpr int LuminanceMax = 240;

int Luminance(const QColor &color)
{
    return qRound(color.lightnessF() * LuminanceMax);
}

QColor WithLuminance(const QColor &color, int luminance)
{
    // Near the ends the shift is cut off: 235 + 10 becomes 240.
    const int kept = std::clamp(luminance, 0, LuminanceMax);
    return QColor::fromHslF(color.hslHueF(), color.hslSaturationF(), float(kept) / LuminanceMax);
}
} // namespace

void SetStyleColors(const QColor &face)
{
    const int luminance = Luminance(face);
    clStyleLight = WithLuminance(face, luminance + 10);
    clStyleDark = WithLuminance(face, luminance - 12);
    clStyleDarker = WithLuminance(face, luminance - 24);
    clStyleChart = WithLuminance(face, (luminance + LuminanceMax) / 2);
}
