/*
 * Moves, grows, scales and fits rectangles given by their edges. Sums, differences and products of
 * coordinates go through the checked helpers, because signed overflow is undefined in C++ and
 * would otherwise pass unnoticed. The inflate and offset variants each end in one function that
 * does the arithmetic.
 */
#include "foundation/base/Rects.h"

#include "foundation/base/Numerics.h"

namespace {

int Add(int a, int b)
{
    int result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw EIntOverflow();
    return result;
}

int Sub(int a, int b)
{
    int result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw EIntOverflow();
    return result;
}

int Mul(int a, int b)
{
    int result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throw EIntOverflow();
    return result;
}

} // namespace

TRect InflateRectBy(const TRect &r, int d)
{
    return InflateRectXY(r, d, d);
}

TRect InflateRectXY(const TRect &r, int dx, int dy)
{
    // Each side moves by the full amount, so the width grows by 2 * dx; negative amounts shrink
    // the rectangle.
    return InflateRectMargins(r, QMargins(dx, dy, dx, dy));
}

TRect InflateRectMargins(const TRect &r, const QMargins &m)
{
    return {Sub(r.Left, m.left()), Sub(r.Top, m.top()), Add(r.Right, m.right()), Add(r.Bottom, m.bottom())};
}

TRect ScaleRect(const TRect &r, double fx, double fy)
{
    return {Round<int>(r.Left * fx), Round<int>(r.Top * fy), Round<int>(r.Right * fx),
            Round<int>(r.Bottom * fy)};
}

TRect OffsetRectBy(const TRect &r, int dx, int dy)
{
    return {Add(r.Left, dx), Add(r.Top, dy), Add(r.Right, dx), Add(r.Bottom, dy)};
}

TRect OffsetRectPt(const TRect &r, const QPoint &p)
{
    return OffsetRectBy(r, p.x(), p.y());
}

TRect ExtendRect(const TRect &r, int dx, int dy)
{
    return {r.Left, r.Top, Add(r.Right, dx), Add(r.Bottom, dy)};
}

TRect FitRectAspect(const TRect &r, int w, int h)
{
    if (w <= 0 || h <= 0)
        throw ERangeError();
    const int width = Sub(r.Right, r.Left);
    const int height = Sub(r.Bottom, r.Top);
    // Both candidates are computed before one is chosen, so an overflow in either raises. For 200
    // x 100 and 1:1 they are height 200 and width 100.
    const int fittedHeight = Mul(h, width) / w;
    const int fittedWidth = Mul(w, height) / h;
    if (width < fittedWidth) {
        const int top = Add(r.Top, (height - fittedHeight) / 2);
        return {r.Left, top, r.Right, Add(top, fittedHeight)};
    }
    // Here the full height is kept: 200 x 100 at the origin with 1:1 gives left 50 and right 150.
    const int left = Add(r.Left, (width - fittedWidth) / 2);
    return {left, r.Top, Add(left, fittedWidth), r.Bottom};
}

bool SamePoint(const QPoint &p1, const QPoint &p2)
{
    return p1 == p2;
}
