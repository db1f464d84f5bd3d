#pragma once

#include <QColor>

// The colours that windows take their backgrounds from, derived from the button face of the style in
// use: a lighter and two darker shades of it, and a pale tint for charts and grids. The main window
// sets them whenever it applies a style; until then they are invalid colours. Main thread only.
extern QColor clStyleLight;
extern QColor clStyleDark;
extern QColor clStyleDarker;
extern QColor clStyleChart;

// Sets the four colours from face. Luminance counts from 0 (black) to 240 (white): the light shade
// raises the face's by 10, the dark ones lower it by 12 and 24, each kept within 0 to 240; the chart
// tint lies half-way between it and white. Hue and saturation stay the face's.
void SetStyleColors(const QColor &face);
