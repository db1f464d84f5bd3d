#pragma once

#include "measurement/Rule.Types.h"

// The valid zone of a rule in the force-over-time chart (X time in seconds, Y force): a staircase of
// horizontal and vertical edges that a closing-force curve must stay within.
class TValPol : public TTupleArray
{
public:
    // The next coordinate of the current point, X and Y by turns starting with X; the point is
    // appended after every value. A missing X keeps the current X, a missing Y is 0.
    void AddCoord(double value);
    // Removes count points from index on; ERangeError for points outside the polygon.
    void Remove(int index, int count);

private:
    TTuple FCurrent;
    bool FValIsY = false;
};
