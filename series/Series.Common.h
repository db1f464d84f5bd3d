#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "series/Series.Agents.h"
#include "series/Series.Validate.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class TSchema;

// The aspects of a series window that may hold the window back, each with a flag and a message; the
// status bar shows the first flagged one.
MORV_ENUM(TReview, revTreeNode, revProperty, revSelection, revDataset, revSync, revScanner);
using TReviewSet = TEnumSetOf<TReview>;

struct TReviewItem
{
    TReview Review = revSync;
    bool Error = false;
    QString Msg;
    // The message says itself that the series cannot be synchronised; a window shows a flagged review's
    // message after its own "Abgleich nicht möglich:" otherwise.
    bool Refusal = false;
};

class TReviews
{
public:
    using TOnUpdate = std::function<void(TReviews &reviews, TReview review)>;

    TReviews() { Clear(); }

    // Every review unflagged without message.
    void Clear();
    void SetReview(TReview review, bool error, const QString &msg, bool refusal = false);
    void DelReview(TReview review);
    const TReviewItem &GetItem(TReview review) const { return FItems[size_t(review)]; }
    // The first flagged review in filter, else the first one in filter with a message, else an
    // unflagged revSync without message.
    TReviewItem GetReview(const TReviewSet &filter) const;

    TOnUpdate OnUpdate;

private:
    void Changed(TReview review);

    std::array<TReviewItem, size_t(revScanner) + 1> FItems;
};

// What a series window shares: the agents of its two lists, the validation on them and the reviews;
// the validation's result becomes the review revSync.
class TSerialCommon
{
public:
    // A definition window (dataDefine) has reviews only.
    TSerialCommon(TTableMode mode, bool dataDefine, const TSchema &schema);
    ~TSerialCommon();

    // nullptr for a definition window.
    TSeriesAgents *Agents() const { return FAgents.get(); }
    TSyncValidate *Validate() const { return FValidate.get(); }
    TReviews &Reviews() { return FReviews; }

    // Opens the points, then the measurements.
    void Start();

private:
    TReviews FReviews;
    std::unique_ptr<TSeriesAgents> FAgents;
    std::unique_ptr<TSyncValidate> FValidate;
};
