#pragma once

#include <QMargins>
#include <QPoint>

// A rectangle by its edges, as the layout arithmetic of pages and windows uses it: Right and Bottom
// lie just outside (width = Right - Left).
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    friend bool operator==(const TRect &, const TRect &) = default;
};

// Every function raises EIntOverflow when a coordinate leaves the int range (ScaleRect: ERangeError).
TRect InflateRectBy(const TRect &r, int d);
TRect InflateRectXY(const TRect &r, int dx, int dy);
TRect InflateRectMargins(const TRect &r, const QMargins &m);
// Every coordinate times its factor, rounded half to even.
TRect ScaleRect(const TRect &r, double fx, double fy);
TRect OffsetRectBy(const TRect &r, int dx, int dy);
TRect OffsetRectPt(const TRect &r, const QPoint &p);
// Right and bottom moved by dx and dy.
TRect ExtendRect(const TRect &r, int dx, int dy);
// The largest rectangle with the side ratio w:h inside r, centred; w and h must be above 0
// (ERangeError otherwise).
TRect FitRectAspect(const TRect &r, int w, int h);
bool SamePoint(const QPoint &p1, const QPoint &p2);
