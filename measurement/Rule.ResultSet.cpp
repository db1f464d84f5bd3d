/*
 * Collects the evaluated entries of one standard and closes them with a summary of their means or
 * maxima. The Add overloads append entries, and those given a validity pass through Counted, which
 * tracks whether they share one measuring kind. AddSetResult sizes a summary, lets Combine fill it
 * and has a rule judge it only when the kind is uniform. Entries added after that call are not
 * part of the summary.
 */
#include "foundation/base/Exceptions.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"

#include <QCoreApplication>

TResultSet::TResultSet(TRichtlinie standard) : FRicht(standard)
{}

// FKindVal stays fGood while the counted entries have the kind of the first one. A different kind
// turns it to fBad for good: kinds 1, 1, 2, 1 end at fBad. Undefined entries take no part.
void TResultSet::Counted(int measKind, TValid valid)
{
    if (valid == fUndef)
        return;
    if (FKindVal == fUndef) {
        FLimitKind = measKind;
        FKindVal = fGood;
    } else if (measKind != FLimitKind) {
        FKindVal = fBad;
    }
}

TResults &TResultSet::Add(const QString &measName, const QString &pointId, const TRes &results, int measKind,
                          TValid valid, const QString &pointName)
{
    auto entry = TResults::CreateFromRicht(FRicht);
    entry->FPointID = pointId;
    entry->FPointName = pointName;
    entry->FMeasName = measName;
    entry->WriteResults(results, valid);
    FList.push_back(std::move(entry));
    Counted(measKind, valid);
    return *FList.back();
}

TResults &TResultSet::Add(const QString &measName, const QString &pointId, int measKind, TValid valid,
                          const QString &pointName)
{
    auto entry = TResults::CreateFromRicht(FRicht);
    entry->FPointID = pointId;
    entry->FPointName = pointName;
    entry->FMeasName = measName;
    entry->FValid = valid;
    FList.push_back(std::move(entry));
    Counted(measKind, valid);
    return *FList.back();
}

// Counts no measuring kind, so an entry added this way leaves FKindVal as it was.
TResults &TResultSet::Add(const QString &pointId, const QString &pointName)
{
    auto entry = TResults::CreateFromRicht(FRicht);
    entry->FPointID = pointId;
    entry->FPointName = pointName;
    FList.push_back(std::move(entry));
    return *FList.back();
}

// Rows are combined by what they are: measured row k with measured row k of the other entries, final
// row with final row, whatever the entries' row counts.
void TResultSet::Combine(TResults &summary) const
{
    const bool maximum = TResults::MaximumFinal(FRicht);
    std::vector<int> counts(static_cast<std::size_t>(summary.RowCount()), 0);
    for (const auto &entry : FList) {
        if (entry->Valid() == fUndef)
            continue;
        for (int j = 0; j < entry->RowCount(); ++j) {
            const int target = j == entry->FinalRow() ? summary.FinalRow() : j;
            int &count = counts[static_cast<std::size_t>(target)];
            for (int k = 0; k < summary.ColCount(); ++k) {
                const double value = entry->Cell(k, j).FValue;
                double &sum = summary.Cell(k, target).FValue;
                // The first value is copied, not compared with the cell's initial content, so a
                // negative maximum survives. After that one NaN makes the cell NaN, for the
                // maximum as for the mean.
                if (count == 0)
                    sum = value;
                else if (maximum && !std::isnan(sum))
                    sum = std::isnan(value) || value > sum ? value : sum;
                else if (!maximum)
                    sum += value;
            }
            ++count;
        }
    }
    if (maximum)
        return;
    for (int r = 0; r < summary.RowCount(); ++r)
        for (int k = 0; k < summary.ColCount(); ++k) {
            double &value = summary.Cell(k, r).FValue;
            // Each row has its own divisor, because shorter entries do not reach every row: 100
            // and 120 give 110, while a row found in one entry keeps its value.
            if (!std::isnan(value) && counts[static_cast<std::size_t>(r)] > 0)
                value *= 1.0 / counts[static_cast<std::size_t>(r)];
        }
}

TResults &TResultSet::AddSetResult()
{
    auto summary = TResults::CreateFromRicht(FRicht);
    summary->FCalculated = true;
    int measured = 0;
    bool any = false;
    for (const auto &entry : FList)
        if (entry->Valid() != fUndef && entry->RowCount() > 0) {
            any = true;
            measured = std::max(measured, entry->FinalRow());
        }
    // The rows must exist before Combine, which sizes its counters by them. Final rows at index 3
    // and 5 give 6 rows.
    if (any)
        summary->AddRows(summary->SingleRow() ? 1 : measured + 1);
    const bool max = TResults::MaximumFinal(FRicht);
    summary->FPointID = max ? QStringLiteral("Max") : QStringLiteral("Avg");
    summary->FPointName = max ? QCoreApplication::translate("Rule.Result", "Maximalwerte")
                              : QCoreApplication::translate("Rule.Result", "Mittelwerte");
    if (any)
        Combine(*summary);
    if (any && FKindVal == fGood) {
        PRule rule = TRule::CreateRule(FRicht);
        rule->LoadDefLimits();
        summary->ReadResults(rule->Res);
        // SensorCount goes by this flag; without a box record of its own, the summary needs slot 0
        // marked as present.
        rule->Sen[0].Info.Present = true;
        rule->SetMeasKind(FLimitKind);
        rule->Validate();
        summary->WriteResults(rule->Res, rule->Valid);
    }
    FList.push_back(std::move(summary));
    return *FList.back();
}

// With duplicate identifiers the earliest entry is found. The list keeps ownership of the answer.
TResults *TResultSet::Find(const QString &pointId) const
{
    for (const auto &entry : FList)
        if (entry->FPointID.compare(pointId, Qt::CaseInsensitive) == 0)
            return entry.get();
    return nullptr;
}

const TResults &TResultSet::Columns() const
{
    if (FList.empty())
        throw EListError(QCoreApplication::translate("Rule.Result", "Die Ergebnisliste ist leer."));
    for (const auto &entry : FList)
        if (entry->ColCount() > 0)
            return *entry;
    return *FList.front();
}
