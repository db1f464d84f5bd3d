/*
 * Builds staircases from a flat stream of numbers: each value touches at most one coordinate of a
 * kept point, so corners appended in turn share the other.
 */
#include "measurement/Rule.ValPol.h"

#include "foundation/base/Exceptions.h"

#include <cmath>

void TValPol::AddCoord(double value)
{
    if (FValIsY)
        FCurrent.Y = std::isnan(value) ? 0.0 : value;
    else if (!std::isnan(value))
        FCurrent.X = value;
    push_back(FCurrent);
    FValIsY = !FValIsY;
}

void TValPol::Remove(int index, int count)
{
    if (index < 0 || count < 0 || index + count > static_cast<int>(size()))
        throw ERangeError();
    erase(begin() + index, begin() + index + count);
}
