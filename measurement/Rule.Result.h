#pragma once

#include "foundation/base/ClassesX.EnumStrings.h"
#include "measurement/Rule.Types.h"

#include <QString>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

class TRule;
struct TExportOptions;

// The language-neutral keys under which results are stored and exported.
MORV_ENUM(TResultKey, rkUnknown, rkPeakForce, rkEffectiveForce, rkStaticForce, rkPulseDuration,
          rkTotalDuration, rkEnergy, rkSpeed, rkDate, rkDevice);
// How a cell compares with its limit; the rules enter only cmpLE, cmpLT and cmpNA (no limit).
MORV_ENUM(TComp, cmpNA, cmpEQ, cmpNE, cmpGT, cmpLT, cmpGE, cmpLE);

// Key names without the prefix; an empty or unknown name is rkUnknown.
class TEnumFilterKey : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override;
};

// The key names, decoding also the names other programs store for the same results.
class TKeyStrings : public TEnumStrings<TResultKey, TEnumFilterKey, TKeyStrings>
{
protected:
    void FillNames() override;
};

// A result as a file or the result database keeps it.
struct TResultItem
{
    QString Name; // the key name
    double Value = std::numeric_limits<double>::quiet_NaN();
    double Limit = std::numeric_limits<double>::quiet_NaN();
    TComp Comp = cmpNA;
    TValid Valid = fUndef;
    TPhysUnit Phys = pu_Kein;
};

// A cell: the value (NaN = empty), the limit it is compared with (NaN = none), comparator and rating.
class TGridValue
{
public:
    virtual ~TGridValue() = default;
    // Empty for NaN, else at most 3 significant digits and 2 decimals.
    virtual QString Text() const;
    // The cell in a result export: numbers as Text() with the export's decimal mark, date cells in
    // the export's date form. Any thread may call it while others format numbers.
    virtual QString ExportText(const TExportOptions &options) const;
    bool Exist() const { return !std::isnan(FValue); }

    double FValue = std::numeric_limits<double>::quiet_NaN();
    double FLimit = std::numeric_limits<double>::quiet_NaN();
    TComp FComp = cmpNA;
    TValid FValid = fUndef;
    QString FHint;
};

// A cell whose value is a date and time (days since 1899-12-30).
class TGridDateValue : public TGridValue
{
public:
    // Empty for NaN, else "yyyy-MM-dd".
    QString Text() const override;
    // The date alone (edDate), or date and time: "yyyy-MM-dd/hh:mm:ss" for Q-DAS, else
    // "yyyy-MM-ddThh:mm:ss" (edStamp).
    QString ExportText(const TExportOptions &options) const override;
};

// A cell that shows a text (the box ID); its value stays empty.
class TGridStringValue : public TGridValue
{
public:
    QString Text() const override { return FString; }
    QString ExportText(const TExportOptions &) const override { return FString; }

    QString FString;
};

struct TGridCol
{
    QString FName;
    QString FCaption;
    TResultKey FKey = rkUnknown;
    QString FHint;
    TPhysUnit FUnit = pu_Kein;
    int FIndex = 0;
};

struct TGridRow
{
    QString FName;
    QString FCaption;
    QString FHint;
    std::vector<std::unique_ptr<TGridValue>> FValues;
};

// The export fields, the same for every standard.
using THeader = std::vector<QString>;

// The results of one measurement as a table: one column per result quantity of the standard, one row
// per measured row and the final row (the mean or the maximum of the rows).
class TResults
{
public:
    // The table of the standard, with its columns and no rows yet.
    static std::unique_ptr<TResults> CreateFromRicht(TRichtlinie standard);
    // With the rule's results and rating when its first row was evaluated.
    static std::unique_ptr<TResults> CreateFromRule(const TRule &rule);
    // As CreateFromRule, with the measurement's name and the columns "Date" (measuring time of the
    // row's box record) and "Device" (box ID). Each measured row takes them from the box slot of the
    // row it came from; the final row, and every row beyond the last slot in use, repeats the last row
    // filled before it.
    static std::unique_ptr<TResults> CreateFromMeas(const QString &measName, const TRule &rule);
    static std::unique_ptr<TResults> CreateFromSync(TRichtlinie standard, TValid valid, const TRes &results);
    virtual ~TResults();

    TRichtlinie Richtlinie() const { return FRicht; }
    int ColCount() const { return static_cast<int>(FCols.size()); }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    const TGridCol &Col(int index) const { return *FCols.at(static_cast<std::size_t>(index)); }
    const TGridRow &Row(int index) const { return *FRows.at(static_cast<std::size_t>(index)); }
    TGridValue &Cell(int col, int row) const;
    int FinalRow() const { return FFinalRow; }
    TValid Valid() const { return FValid; }

    // Appends count - 1 measured rows and, for a count above 0, the final row.
    void AddRows(int count);
    // Results and rating into the table (rows appended as needed).
    void WriteResults(const TRes &results, TValid valid);
    // The table into results; answers the table's rating.
    TValid ReadResults(TRes &results) const;
    // The table into the rule's results and rating; an unrated table is rated by its cells.
    void SetToRule(TRule &rule) const;
    // Limits and comparators of the rule into every row.
    void EnterLimits(const TRule &rule);

    // One result by its key name into row n (0: the final row); an unknown name is ignored.
    void Write(int row, const TResultItem &item);
    void Read(int col, int row, TResultItem &item) const;

    static THeader GetHeader();
    // For each header field the cell of the row in the column of that name, nullptr where the standard
    // has no such column.
    std::vector<const TGridValue *> RowExportValues(int row) const;

    QString FPointID;
    QString FPointName;
    QString FMeasName;
    bool FCalculated = false;
    int FCaptWidth = 82; // caption column, pixels at 96 dpi

protected:
    struct TColumnRule;
    explicit TResults(TRichtlinie standard);

private:
    friend class TResultSet;
    const std::vector<TColumnRule> &Rules() const;
    // Whether the standard's rule summarizes the rows by their maximum, not their mean: the final row
    // is named after it and a set combines its entries so.
    static bool MaximumFinal(TRichtlinie standard);
    bool SingleRow() const;
    // A column of the box data after the result columns, with an empty cell in every row.
    int AppendColumn(const QString &name, const QString &caption, TResultKey key);
    static std::unique_ptr<TGridValue> NewCell(const TGridCol &col);
    void AppendMeasuredRow(int number);
    void AppendFinalRow();
    void ExchangeRow(TResItem &item, int row, bool reading) const;

    std::vector<std::unique_ptr<TGridCol>> FCols;
    std::vector<std::unique_ptr<TGridRow>> FRows;
    TRichtlinie FRicht;
    int FFinalRow = 0;
    TValid FValid = fUndef;
};

// The result tables of several measurements of one standard with a combined summary entry.
class TResultSet
{
public:
    explicit TResultSet(TRichtlinie standard);

    // An entry with results, counted for the summary.
    TResults &Add(const QString &measName, const QString &pointId, const TRes &results, int measKind,
                  TValid valid, const QString &pointName);
    // An entry with columns and no rows, counted.
    TResults &Add(const QString &measName, const QString &pointId, int measKind, TValid valid,
                  const QString &pointName);
    // An entry without results, not counted.
    TResults &Add(const QString &pointId, const QString &pointName);
    // Appends the summary of the rated entries, rated when they share one measuring kind.
    TResults &AddSetResult();
    TResults *Find(const QString &pointId) const;
    int Count() const { return static_cast<int>(FList.size()); }
    TResults &operator[](int index) const { return *FList.at(static_cast<std::size_t>(index)); }
    // The columns of the first entry that has any; EListError for an empty set.
    const TResults &Columns() const;

private:
    void Counted(int measKind, TValid valid);
    void Combine(TResults &summary) const;

    TRichtlinie FRicht;
    std::vector<std::unique_ptr<TResults>> FList;
    int FLimitKind = 0;
    TValid FKindVal = fUndef;
};
