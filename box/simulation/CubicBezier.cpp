/*
 * Evaluates a cubic Bezier curve from power coefficients that SetPoints works out once, so that
 * each step of the search in Value costs only a few multiplications.
 */
#include "box/simulation/CubicBezier.h"

namespace {

TPointF Combine(float a, TPointF p, float b, TPointF q, float c, TPointF r, float d, TPointF s)
{
    return {a * p.X + b * q.X + c * r.X + d * s.X, a * p.Y + b * q.Y + c * r.Y + d * s.Y};
}

} // namespace

void TCubicBezier::SetPoints(TPointF p0, TPointF p1, TPointF p2, TPointF p3)
{
    FP0 = p0;
    FP1 = p1;
    FP2 = p2;
    FP3 = p3;
    A = Combine(-1, p0, 3, p1, -3, p2, 1, p3);
    B = Combine(3, p0, -6, p1, 3, p2, 0, p3);
    C = Combine(-3, p0, 3, p1, 0, p2, 0, p3);
    D = p0;
}

TPointF TCubicBezier::Bezier(float t) const
{
    return {((A.X * t + B.X) * t + C.X) * t + D.X, ((A.Y * t + B.Y) * t + C.Y) * t + D.Y};
}

// The width of the interval ends the loop, so epsilon must be positive: 0.001 takes ten halvings
// (1/1024), and Y is read at the last midpoint.
float TCubicBezier::Value(float x, float epsilon) const
{
    float lo = 0;
    float hi = 1;
    for (;;) {
        const float t = (lo + hi) * 0.5f;
        const TPointF p = Bezier(t);
        if (epsilon >= hi - lo)
            return p.Y;
        if (p.X - x <= 0)
            lo = t;
        else
            hi = t;
    }
}
