/*
 * Works in passes: each splits the remaining pixels by weight among the columns still active and
 * retires those that reach a limit, until nothing remains or no column is active. A closing loop
 * then places leftover pixels singly, using the widths from before the call to see which columns
 * have moved.
 */
#include "dbwindows/DBGridsX.AutoSize.h"

#include "foundation/base/Numerics.h"

namespace {

bool TakesPart(const TAutoSizeColumn &column)
{
    return column.Visible && column.AutoSize && !column.Held;
}

// A column exactly at its maximum is no longer below it and cannot grow.
bool BelowMax(const TAutoSizeColumn &column, int width)
{
    return column.AutoMax == 0 || width < column.AutoMax;
}

} // namespace

void DistributeWidth(std::vector<TAutoSizeColumn> &columns, int freeWidth)
{
    if (freeWidth == 0)
        return;
    const bool shrink = freeWidth < 0;
    std::vector<int> oldWidth;
    std::vector<bool> active;
    for (const TAutoSizeColumn &column : columns) {
        oldWidth.push_back(column.Width);
        active.push_back(TakesPart(column) &&
                         (shrink ? column.Width > column.AutoMin : BelowMax(column, column.Width)));
    }

    // Every step is a whole pixel, so the rest stays whole and the passes end when it is 0.
    int rest = freeWidth;
    while (rest != 0 && std::find(active.begin(), active.end(), true) != active.end()) {
        int counts = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (active[i])
                counts += columns[i].AutoSlow ? 1 : 2;
        }
        // The loop condition guarantees an active column, so counts is at least 1. With 10 pixels
        // for a normal and a slow column, a share is 3.33: the first takes 7 and keeps -0.33, the
        // second takes 3 and keeps 0.33.
        const double share = double(rest) / counts;
        for (std::size_t i = 0; i < columns.size() && rest != 0; ++i) {
            if (!active[i])
                continue;
            TAutoSizeColumn &column = columns[i];
            column.Delta += (column.AutoSlow ? 1 : 2) * share;
            const int step = Round<int>(column.Delta);
            const int width = column.Width + step;
            if (shrink ? width > column.AutoMin : BelowMax(column, width)) {
                column.Width = width;
                column.Delta -= step;
                rest -= step;
            } else {
                // Only the part up to the limit is charged: shrinking from 50 to a minimum of 40
                // with a rest of -30 leaves -20 for the others. Landing exactly on the limit also
                // ends here.
                const int limit = shrink ? column.AutoMin : column.AutoMax;
                rest -= limit - column.Width;
                column.Width = limit;
                column.Delta = 0;
                active[i] = false;
            }
        }
    }

    // The last pixels, one per column in column order.
    for (std::size_t i = 0; i < columns.size() && rest != 0; ++i) {
        TAutoSizeColumn &column = columns[i];
        if (!TakesPart(column))
            continue;
        // A pixel against the direction of the sizing goes only to a column that has already
        // moved, so none passes its old width.
        if (rest > 0 && BelowMax(column, column.Width) && (!shrink || column.Width < oldWidth[i])) {
            ++column.Width;
            --rest;
            column.Delta = 0;
        } else if (rest < 0 && column.Width > column.AutoMin && (shrink || column.Width > oldWidth[i])) {
            --column.Width;
            ++rest;
            column.Delta = 0;
        }
    }
}
