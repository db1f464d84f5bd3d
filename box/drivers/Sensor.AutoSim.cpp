/*
 * Steps a pair of sequence and measurement numbers by the rules of the current sequence kind.
 * Stepping, clearing and changing the kind alter the state simply and leave it to Normalize to
 * carry into the next sequence. The registry item of the kind refers back to this object, which
 * therefore has to outlive it.
 */
#include "box/drivers/Sensor.AutoSim.h"

#include "foundation/registry/RegBinary.h"
#include "foundation/registry/RegItem.h"

namespace {

bool IsAutomatic(TReihung reihung)
{
    return reihung == rTripleAuto || reihung == rDualAuto || reihung == rMultiAuto || reihung == rQuintAuto;
}

// The number of measurements of a sequence kind; 0 for the open-ended one.
int SequenceCount(TReihung reihung)
{
    switch (reihung) {
    case rSingle:
        return 1;
    case rTriple:
    case rTripleAuto:
        return 3;
    case rDual:
    case rDualAuto:
        return 2;
    case rMultiAuto:
        return 0;
    case rQuintuple:
    case rQuintAuto:
        return 5;
    }
    return 0;
}

} // namespace

// Reading the kind from the settings goes through SetReihung, so that the index read before it is
// normalised for the kind.
class TAutoSim::TReihungItem : public TRegItem<TReihung>
{
public:
    TReihungItem(TAutoSim &owner, std::unique_ptr<TRegItem<>> next)
        : TRegItem<TReihung>(QStringLiteral("Reihung"), owner.FReihung, rSingle, TRegFlags(),
                             std::move(next)),
          m_owner(owner)
    {}
    void SetValue(const TReihung &value) override
    {
        m_owner.SetReihung(value);
        AfterSetValue();
    }

private:
    TAutoSim &m_owner;
};

void TAutoSim::SetReihung(TReihung value)
{
    // An unchanged kind leaves the index as it is, even one that does not fit the kind.
    if (value == FReihung)
        return;
    FReihung = value;
    Normalize();
}

std::unique_ptr<TRegItem<>> TAutoSim::RegItems(std::unique_ptr<TRegItem<>> next)
{
    auto reihung = std::make_unique<TReihungItem>(*this, std::move(next));
    return std::make_unique<TRegItem<TMessIndex>>(QStringLiteral("Index"), FMessIndex, TMessIndex{1, 0},
                                                  rfAsBinary, std::move(reihung));
}

void TAutoSim::Normalize()
{
    const int count = SequenceCount(FReihung);
    TMessIndex &index = FMessIndex;
    // A triple at {4, 3} is stepped to {4, 4} and becomes {5, 1} here. Single mode and the
    // open-ended kind have counts of 1 and 0 and are left to the branches below.
    if (count > 1 && index.Messung > count) {
        ++index.Ident;
        index.Messung = 1;
    }
    if (FReihung == rSingle) {
        if (index.Messung > 1)
            ++index.Ident;
        index.Messung = 0;
    }
    // Has to come before the general case below, which sets Messung without counting Ident: {7, 0}
    // becomes {8, 1} here, but {7, 1} for a triple.
    if (FReihung == rMultiAuto && index.Messung == 0) {
        ++index.Ident;
        index.Messung = 1;
    }
    if (FReihung != rSingle && index.Messung == 0)
        index.Messung = 1;
}

void TAutoSim::Clear()
{
    FMessIndex = {1, 1};
    Normalize();
}

void TAutoSim::Next()
{
    // The increment then gives 2 whatever was stored, which Normalize turns into a raised Ident
    // and Messung 0.
    if (FReihung == rSingle)
        FMessIndex.Messung = 1;
    ++FMessIndex.Messung;
    Normalize();
}

bool TAutoSim::More() const
{
    if (FReihung == rMultiAuto)
        return true;
    // An automatic triple answers true at 1 and 2 and false at 3. Next wraps 3 to 1, after which
    // the answer is true again.
    if (IsAutomatic(FReihung))
        return FMessIndex.Messung < SequenceCount(FReihung);
    return false;
}

void TAutoSim::Cancel()
{
    // Ident stays, so the repeated sequence keeps its number.
    if (IsAutomatic(FReihung))
        FMessIndex.Messung = 1;
}

TAuto TAutoSim::Auto() const
{
    switch (FReihung) {
    case rTripleAuto:
        return aTriple;
    case rDualAuto:
        return aDouble;
    case rMultiAuto:
        return aMulti;
    case rQuintAuto:
        return aQuint;
    default:
        return aNone;
    }
}
