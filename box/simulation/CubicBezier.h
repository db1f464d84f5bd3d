#pragma once

// A cubic Bezier curve in single precision, for the curve segments of force profiles.
struct TPointF
{
    float X = 0;
    float Y = 0;
};

class TCubicBezier
{
public:
    // p0 start, p1 and p2 the inner control points, p3 end.
    void SetPoints(TPointF p0, TPointF p1, TPointF p2, TPointF p3);
    // The point at parameter t, 0 <= t <= 1.
    TPointF Bezier(float t) const;
    // The Y of the curve at abscissa x, found by halving t until the interval is within epsilon. Assumes
    // that X grows with t (control points whose X do not decrease in order).
    float Value(float x, float epsilon) const;

private:
    TPointF FP0, FP1, FP2, FP3;
    TPointF A, B, C, D;
};
