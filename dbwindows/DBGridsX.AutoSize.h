#pragma once

#include <vector>

// The sizing of grid columns to the grid's width, apart from the grid so that it can be followed step by
// step. The free width (negative: missing width) is shared among the visible columns that size
// automatically and are not held: a normal column takes two parts, a slow one a single part; each column
// keeps the fraction it could not apply yet (Delta) until the next sizing, stops at its limits (Min while
// shrinking, Max while growing, 0: no maximum), and hands what it cannot take to the others. The last
// pixels go one by one in column order. Widths are pixels.

struct TAutoSizeColumn
{
    int Width = 0;
    bool Visible = true;
    bool AutoSize = false;
    int AutoMin = 0;
    int AutoMax = 0;
    bool AutoSlow = false;
    // Excluded while its own visibility changes.
    bool Held = false;
    double Delta = 0;
};

// Changes the widths (and Deltas) of columns so that they take freeWidth more pixels.
void DistributeWidth(std::vector<TAutoSizeColumn> &columns, int freeWidth);
