#pragma once

#include "foundation/base/Exceptions.h"

#include <vector>

// Cubic splines through data points: the natural spline, one with prescribed second derivatives at both
// ends, and one that also keeps the second and third differences of the points (the base of the box's
// own spline, Sensor.Spline).
//
// Usage: set DataPoints, CalcSpline, then Interpolate. One owner; not shared between threads.

struct TDataPoint
{
    double x = 0;
    double y = 0;
};
using TDataPoints = std::vector<TDataPoint>;
using TVector = std::vector<double>;

// The polynomial of one interval: ((a dx + b) dx + c) dx + d with dx counted from the interval's start.
struct TCoefficient
{
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
};
using TCoefficients = std::vector<TCoefficient>;

// A spline that cannot be computed or cannot be represented in the box's fixed-point form.
class ESpline : public Exception
{
public:
    using Exception::Exception;
};

class TCubicSpline
{
public:
    virtual ~TCubicSpline() = default;

    // Copies the points sorted by ascending x; with fewer than MinPoints points the spline is empty.
    void SetDataPoints(const TDataPoints &value);
    const TDataPoints &DataPoints() const { return P; }
    // Number of intervals; 0 for an empty spline.
    int Intervals() const { return n; }
    const TCoefficients &Coefficients() const { return K; }
    // The second derivatives at the points, after CalcSpline.
    const TVector &SecondDerivatives() const { return S; }

    // Computes the coefficients; nothing for an empty spline. Two points with the same x raise ESpline.
    void CalcSpline();
    // The value at x; beyond the last point the last interval continues, before the first the first.
    // An empty spline raises ESpline.
    virtual double Interpolate(double x) const;

protected:
    virtual void Prepare();
    // Natural spline: second derivative 0 at both ends.
    virtual void InitBounds();
    virtual void Solve();
    virtual void CalcCoefficients();
    virtual int MinPoints() const { return 2; }
    // The interval that x falls into (the first with x[i+1] >= x, at most the last).
    int IntervalOf(double x) const;

    int n = 0;
    TDataPoints P;
    TVector H; // interval widths
    TVector G; // value differences
    TVector S; // second derivatives at the points
    TVector T; // right-hand side
    TVector U; // upper diagonal
    TVector V; // lower diagonal
    TVector W; // main diagonal
    TCoefficients K;
};

// Both ends have a prescribed second derivative (Bound0 at the first point, BoundN at the last).
class TGenericSpline : public TCubicSpline
{
public:
    double Bound0() const { return FBound0; }
    void SetBound0(double value) { FBound0 = value; }
    double BoundN() const { return FBoundN; }
    void SetBoundN(double value) { FBoundN = value; }

protected:
    void InitBounds() override;

    double FBound0 = 0;
    double FBoundN = 0;
};

// Keeps the second differences D2 (n + 1 of them, 0 at both ends) and the third differences D3 (n - 2)
// of the points, from which derived splines choose their end conditions.
class TTestSpline : public TGenericSpline
{
public:
    const TVector &SecondDifferences() const { return D2; }
    const TVector &ThirdDifferences() const { return D3; }

protected:
    void Prepare() override;

    TVector D2;
    TVector D3;
};
