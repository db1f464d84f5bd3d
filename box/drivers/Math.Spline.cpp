/*
 * Computes a piecewise cubic by solving a tridiagonal system for the second derivatives at the
 * points. SetDataPoints sorts and sizes everything, CalcSpline runs the four overridable steps in
 * a fixed order, and Interpolate evaluates the stored coefficients. Solve overwrites U and T, so
 * Prepare and InitBounds must refill them before each run.
 */
#include "box/drivers/Math.Spline.h"

#include <QCoreApplication>

#include <utility>

void TCubicSpline::SetDataPoints(const TDataPoints &value)
{
    // Emptied first, so that too few points leave no remains of an earlier spline.
    P.clear();
    n = 0;
    H.clear();
    G.clear();
    K.clear();
    S.clear();
    T.clear();
    U.clear();
    V.clear();
    W.clear();
    if (static_cast<int>(value.size()) < MinPoints())
        return;
    n = static_cast<int>(value.size()) - 1;
    P = value;
    // An exchange sort that keeps points of equal x in their order.
    for (std::size_t i = 0; i < P.size(); ++i)
        for (std::size_t j = i + 1; j < P.size(); ++j)
            if (!(P[i].x <= P[j].x))
                std::swap(P[i], P[j]);
    H.assign(n, 0);
    G.assign(n, 0);
    K.assign(n, {});
    S.assign(n + 1, 0);
    T.assign(n + 1, 0);
    U.assign(n + 1, 0);
    V.assign(n + 1, 0);
    W.assign(n + 1, 0);
}

void TCubicSpline::CalcSpline()
{
    if (n <= 0)
        return;
    Prepare();
    InitBounds();
    Solve();
    CalcCoefficients();
}

void TCubicSpline::Prepare()
{
    for (int i = 0; i < n; ++i) {
        H[i] = P[i + 1].x - P[i].x;
        // A zero width would spread NaN through every coefficient; no spline goes through two values at
        // one x.
        if (!(H[i] > 0))
            throw ESpline(QCoreApplication::translate("Math.Spline",
                                                      "Spline nicht berechenbar: zwei Stützpunkte bei x = %1")
                              .arg(P[i].x));
        G[i] = P[i + 1].y - P[i].y;
        U[i] = H[i];
        V[i + 1] = H[i];
    }
    for (int j = 1; j < n; ++j) {
        W[j] = 2 * (H[j - 1] + H[j]);
        T[j] = 6 * (G[j] / H[j] - G[j - 1] / H[j - 1]);
    }
}

void TCubicSpline::InitBounds()
{
    // With zero neighbours and a diagonal of 1, each end row reads S = T, so T alone sets the
    // end's second derivative.
    U[0] = V[0] = T[0] = 0;
    W[0] = 1;
    U[n] = V[n] = T[n] = 0;
    W[n] = 1;
}

void TCubicSpline::Solve()
{
    U[0] = U[0] / W[0];
    T[0] = T[0] / W[0];
    for (int i = 1; i <= n; ++i) {
        // Inner diagonals are twice the sum of their neighbours, so elimination needs no pivoting.
        const double m = W[i] - U[i - 1] * V[i];
        U[i] = U[i] / m;
        T[i] = (T[i] - T[i - 1] * V[i]) / m;
    }
    S[n] = T[n];
    for (int j = n - 1; j >= 0; --j)
        S[j] = T[j] - U[j] * S[j + 1];
}

void TCubicSpline::CalcCoefficients()
{
    for (int i = 0; i < n; ++i) {
        // For (0,0), (1,1), (2,0) S is 0, -3, 0; the first interval gets a = -0.5, b = 0, c = 1.5,
        // d = 0, which gives 1 at dx = 1.
        K[i].a = (S[i + 1] - S[i]) / H[i] / 6;
        K[i].b = S[i] / 2;
        K[i].c = G[i] / H[i] - (2 * S[i] + S[i + 1]) * H[i] / 6;
        K[i].d = P[i].y;
    }
}

int TCubicSpline::IntervalOf(double x) const
{
    if (n <= 0)
        throw ESpline(QCoreApplication::translate("Math.Spline", "Spline nicht berechenbar"));
    int i = 0;
    while (i < n - 1 && P[i + 1].x < x)
        ++i;
    return i;
}

double TCubicSpline::Interpolate(double x) const
{
    const int i = IntervalOf(x);
    const double dx = x - P[i].x;
    const TCoefficient &k = K[i];
    return ((k.a * dx + k.b) * dx + k.c) * dx + k.d;
}

void TGenericSpline::InitBounds()
{
    // Must run first, because it sets T to 0 at both ends.
    TCubicSpline::InitBounds();
    T[0] = FBound0;
    T[n] = FBoundN;
}

void TTestSpline::Prepare()
{
    // Fills the H and G used below.
    TGenericSpline::Prepare();
    D2.assign(n + 1, 0);
    for (int i = 1; i < n; ++i)
        D2[i] = (G[i] / H[i] - G[i - 1] / H[i - 1]) / H[i - 1];
    D3.assign(n > 2 ? n - 2 : 0, 0);
    for (int j = 1; j <= n - 2; ++j)
        D3[j - 1] = (D2[j + 1] - D2[j]) / H[j];
}
