/*
 * Holds the default limits of the standards in one constant table and builds a TLimit from it.
 * DefaultLimits looks up the row, copies the common values by name and the per-class values by
 * position, so the table depends on the member order of the limit variants. Nothing is kept
 * between calls; the caller gets its own copy.
 */
#include "measurement/Rule.Init.h"

#include <array>

namespace {

struct TInitLimitDescr
{
    TRichtlinie Richt;
    double Tmax, Fmax, Fmax2, Ftrigg;
    // Shorter lists in the table are filled up with 0. Reordering the members of a variant without
    // reordering these values would silently swap limits, since other code reads them by member
    // name.
    std::array<double, 11> Slots; // the per-class part in the order of its variant
};

// Every row starts at -1 s with all automatic chart flags off. The values of richtAuf3 and richtApta
// are in pound-force, inch and foot-pound.
constexpr TInitLimitDescr InitLimits[] = {
    {richtKein, 6, 300, 300, 25, {250, 5, 0, 0, 0, 0}},
    {richtKfz1, 6, 200, 200, 25, {100, 5, 0, 0, 0, 0}},
    {richtKfz2, 6, 200, 200, 25, {100, 5, 0, 0, 0, 0}},
    {richtKfz3, 6, 200, 200, 25, {100, 5, 0, 0, 0, 0}},
    {richtApta, 6, 90, 90, 11.25, {68, 5, 45, 0, 0, 0}},
    {richtKom, 6, 300, 300, 50, {200, 250, 150, 150, 5}},
    {richtKomX, 6, 400, 400, 50, {300, 0, 150, 0, 5}},
    {richtKom2, 6, 400, 400, 50, {300, 0, 150, 0, 5}},
    {richtTutX, 6, 2000, 600, 25, {150, 400, 1400, 150, 25, 0.75, 5, 1, 1.2, 0, 0}},
    {richtTutF, 6, 2000, 1000, 25, {150, 400, 1400, 150, 75, 0.5, 5, 0, 0, 0, 700}},
    {richtTutG, 6, 2000, 1000, 25, {150, 400, 1400, 150, 80, 0.75, 5.25, 1, 1.2, 0, 700}},
    {richtTutH, 6, 800, 250, 25, {150, 400, 600, 150, 25, 0.75, 5, 0, 0, 2, 0}},
    {richtTutI, 6, 2000, 600, 25, {150, 400, 1400, 150, 80, 0.75, 5, 1, 1.2, 0, 700}},
    {richtTutA, 6, 2000, 600, 25, {150, 400, 1400, 150, 25, 0.75, 5, 0, 0, 0, 0}},
    {richtTutJ, 6, 2000, 600, 25, {150, 400, 400, 150, 80, 0.75, 3, 1, 1.2, 0, 0}},
    {richtAufz, 6, 500, 500, 50, {10, 150, 0}},
    {richtAuf2, 6, 500, 500, 50, {10, 150, 0}},
    {richtAuf4, 6, 500, 500, 50, {10, 150, 0}},
    {richtAuf5, 6, 500, 500, 50, {10, 150, 0}},
    {richtAuf3, 6, 100, 100, 10, {7.5, 30, 0}},
    {richtBahn, 6, 400, 400, 50, {300, 150, 200, 0, 0, 0, 0, 0}},
    {richtVDV, 6, 400, 400, 50, {300, 150, 200, 0, 0, 0, 0, 0}},
    {richtDB, 6, 400, 400, 50, {300, 150, 200, 170, 190, 200, 250, 300}},
    {richtBaX, 4, 500, 500, 100, {400, 300, 400, 400, 1, 20}},
    {richtBaX3, 4, 500, 500, 100, {400, 300, 400, 400, 1, 20}},
    {richtBaX5, 4, 500, 500, 100, {400, 300, 400, 400, 1, 20}},
    {richtBaX2, 4, 700, 400, 100, {400, 300, 400, 600, 1, 20}},
    {richtBaX4, 4, 700, 400, 100, {400, 300, 400, 600, 1, 20}},
    {richtBaX6, 4, 700, 400, 100, {400, 300, 400, 600, 1, 20}},
};

// Linear search in which the first match wins; nullptr tells the caller to fall back.
const TInitLimitDescr *Row(TRichtlinie standard)
{
    for (const TInitLimitDescr &row : InitLimits)
        if (row.Richt == standard)
            return &row;
    return nullptr;
}

} // namespace

TLimit DefaultLimits(TRichtlinie standard)
{
    const TInitLimitDescr *row = Row(standard);
    // The richtKein row must stay in the table, as this second lookup is not checked.
    if (!row)
        row = Row(richtKein);
    TLimit limit;
    limit.Bas.Tmin = -1;
    limit.Bas.Tmax = row->Tmax;
    limit.Bas.Fmax = row->Fmax;
    limit.Bas.Fmax2 = row->Fmax2;
    limit.Bas.Ftrigg = row->Ftrigg;
    // Sized by the class of the row found, not of the standard asked for, so a fallback copies the
    // richtKein part. A variant of five doubles takes Slots[0] to Slots[4]; none may have more
    // than the 11 slots of the table.
    const std::size_t count = TLimit::VariantSize(StandardRuleClass(row->Richt)) / sizeof(double);
    for (std::size_t i = 0; i < count; ++i)
        limit.Slots[i] = row->Slots[i];
    return limit;
}
