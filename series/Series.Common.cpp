/*
 * Collects the reviews of a series window and feeds the validation's outcome into them. Each
 * review has a fixed slot, indexed by its enum value, so the enum's order is also the order of
 * precedence.
 */
#include "series/Series.Common.h"

#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"

void TReviews::Clear()
{
    for (size_t k = 0; k < FItems.size(); ++k)
        FItems[k] = {TReview(k), false, {}};
}

void TReviews::Changed(TReview review)
{
    if (OnUpdate)
        OnUpdate(*this, review);
}

void TReviews::SetReview(TReview review, bool error, const QString &msg, bool refusal)
{
    FItems[size_t(review)] = {review, error, msg, refusal};
    Changed(review);
}

void TReviews::DelReview(TReview review)
{
    FItems[size_t(review)] = {review, false, {}};
    Changed(review);
}

// Flags go before messages: if revProperty only has a message and revSync is flagged, revSync is
// returned although it comes later.
TReviewItem TReviews::GetReview(const TReviewSet &filter) const
{
    for (const TReviewItem &item : FItems)
        if (item.Error && filter.contains(item.Review))
            return item;
    for (const TReviewItem &item : FItems)
        if (!item.Msg.isEmpty() && filter.contains(item.Review))
            return item;
    return {revSync, false, {}};
}

TSerialCommon::TSerialCommon(TTableMode mode, bool dataDefine, const TSchema &schema)
{
    if (dataDefine)
        return;
    FAgents = std::make_unique<TSeriesAgents>(mode, schema);
    FValidate = std::make_unique<TSyncValidate>(*FAgents);
    // Runs after a validation and replaces the previous revSync entry, so a valid series clears
    // its flag.
    FValidate->AfterValidation = [this] {
        FReviews.SetReview(revSync, !FValidate->Valid(), FValidate->ValidationHint(),
                           FValidate->HintIsRefusal());
    };
}

// The validation goes before the agents it is hooked into.
TSerialCommon::~TSerialCommon()
{
    FValidate.reset();
    FAgents.reset();
}

// Needs the agents, so it is not for a definition window.
void TSerialCommon::Start()
{
    FAgents->PunktAgent().Open();
    FAgents->MessAgent().Open();
}
