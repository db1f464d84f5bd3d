/*
 * Turns the evaluated items of a measurement into a table of rated cells and back. Rules() picks a
 * column list for the standard, and the constructor builds the columns from it in the same order,
 * so a position in that list is also the column index that ExchangeRow and EnterLimits use. Rows
 * come from WriteResults, AddRows or Write; FFinalRow remembers which one holds the mean or
 * maximum. Writing items clears limits and comparators, so EnterLimits has to follow WriteResults.
 * Columns with date and box ID may be appended behind the result columns, where the rule-driven
 * loops do not reach them.
 */
#include "measurement/Rule.Result.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QDateTime>

#include <array>

namespace {

// NaN marks an empty value or an absent limit; it compares unequal even to itself, so tests need
// std::isnan.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// The context must equal the one in the QT_TRANSLATE_NOOP entries below. Those only mark the
// texts; the lookup happens here, so a column hint has the language installed when its table was
// built.
QString tr(const char *text)
{
    return QCoreApplication::translate("Rule.Result", text);
}

// The standard-independent part of a column. TColumnRule::Descr refers to it by position.
struct TResDescr
{
    // Becomes TGridCol::FName, which RowExportValues compares with the names of GetHeader.
    const char *Name;
    // Replaces the name in the caption only; empty means the name is shown.
    const char *Title;
    TResultKey Key;
    const char *Hint;
    // The metric unit; the constructor may exchange it through PoundForceUnit.
    TPhysUnit Phys;
};

// Entries are addressed by index, so inserting or reordering one means adapting the Descr numbers
// in Rules(). Entries 2 and 3 share name and key, as do 4 and 5: they differ in hint or title but
// land in the same export field.
const std::array<TResDescr, 9> ResDescr = {{
    {"Fmax", "", rkPeakForce, QT_TRANSLATE_NOOP("Rule.Result", "Spitzenkraft"), puNewton},
    {"Feff", "", rkEffectiveForce, QT_TRANSLATE_NOOP("Rule.Result", "Effektivkraft"), puNewton},
    {"Fstat", "", rkStaticForce, QT_TRANSLATE_NOOP("Rule.Result", "statische Kraft"), puNewton},
    {"Fstat", "", rkStaticForce, QT_TRANSLATE_NOOP("Rule.Result", "Restklemmkraft"), puNewton},
    {"Tdyn", "Tp", rkPulseDuration, QT_TRANSLATE_NOOP("Rule.Result", "Pulsdauer"), puSekunde},
    {"Tdyn", "", rkPulseDuration, QT_TRANSLATE_NOOP("Rule.Result", "dynamische Pulsdauer"), puSekunde},
    {"Ttot", "", rkTotalDuration, QT_TRANSLATE_NOOP("Rule.Result", "Pulsdauer"), puSekunde},
    {"Energy", "E", rkEnergy, QT_TRANSLATE_NOOP("Rule.Result", "Energie"), puJoule},
    {"Speed", "V", rkSpeed, QT_TRANSLATE_NOOP("Rule.Result", "Geschwindigkeit"), puMeterProSekunde},
}};

} // namespace

bool TResults::MaximumFinal(TRichtlinie standard)
{
    // The rule that computes the summary item says how, so the label cannot contradict the value.
    return TRule::CreateRule(standard)->SummaryKind() == skMaximum;
}

namespace {

// Maps the unit for labelling only; ExchangeRow copies the numbers unchanged. Units without a
// counterpart here, such as seconds, pass through.
TPhysUnit PoundForceUnit(TPhysUnit unit)
{
    switch (unit) {
    case puMeter:
        return puInch;
    case puNewton:
        return puPoundForce;
    case puJoule:
        return puFootPounds;
    case puMeterProSekunde:
        return puInchProSekunde;
    default:
        return unit;
    }
}

} // namespace

TEnumFindOptions TEnumFilterKey::Options() const
{
    return {efoDefaultEmpty, efoDefaultAny};
}

void TKeyStrings::FillNames()
{
    TEnumStrings::FillNames();
    // Several names may lead to one key: DynamicDuration and impactPeriodDuration both decode to
    // rkPulseDuration, so Write puts either into the same column.
    const struct
    {
        const char *alias;
        TResultKey key;
    } aliases[] = {
        {"StaticPeakForce", rkStaticForce},
        {"DynamicDuration", rkPulseDuration},
        {"TotalTime", rkTotalDuration},
        {"impactPeriodDuration", rkPulseDuration},
        {"impactPeriodMaxForce", rkPeakForce},
        {"staticPeriodMaxForce", rkStaticForce},
        {"staticPeriodMeanForce", rkEffectiveForce},
        {"staticPeriodDuration", rkTotalDuration},
    };
    for (const auto &a : aliases)
        AddString(QString::fromLatin1(a.alias), a.key);
}

QString TGridValue::Text() const
{
    return FloatToStrPrec(3, 2, FValue);
}

QString TGridValue::ExportText(const TExportOptions &options) const
{
    // A format of its own: the process's stays as it is for the threads that show numbers meanwhile.
    static const QLocale comma(QLocale::German, QLocale::Germany);
    return FloatToStrPrec(3, 2, FValue, options.DecSeperator == dsComma ? comma : QLocale::c());
}

QString TGridDateValue::Text() const
{
    return std::isnan(FValue) ? QString() : IsoDateText(FValue);
}

QString TGridDateValue::ExportText(const TExportOptions &options) const
{
    // The NaN test keeps an empty cell empty; without it the export would hold a separator and a
    // time with no date.
    if (options.DateForm == edDate || std::isnan(FValue))
        return Text();
    const QChar separator = options.Format == expQDAS ? QLatin1Char('/') : QLatin1Char('T');
    // Eight characters are hh:mm:ss; anything finer is cut off.
    return Text() + separator + IsoTimeText(FValue).left(8);
}

// One column of a standard's table: its description, the result field and rating it exchanges with an
// item (a rating stored inverted, as FeInv, is negated), and the limit entered for a row.
struct TResults::TColumnRule
{
    // Index into ResDescr.
    int Descr;
    // Returns a reference, so one accessor serves both directions of ExchangeRow.
    double &(*Value)(TResItem &);
    // nullptr where no rating is exchanged; the written cell is then fUndef.
    bool &(*Rating)(TResItem &);
    bool Inverted;
    TComp Comp;
    // nullptr for a column without a limit. The row is the zero-based table row, not the index of
    // the item.
    double (*Limit)(const TLimit &limit, double point, double point2, int row);
};

namespace {

// The limit of the measuring point, which EnterLimits fetches from the rule once for all rows. The
// unused parameters keep the signature of TColumnRule::Limit.
double PointLimit(const TLimit &, double point, double, int)
{
    return point;
}
double PointLimit2(const TLimit &, double, double point2, int)
{
    return point2;
}

} // namespace

// Chooses the column list by rule class and, within some classes, by the standard itself. The
// lists are function-local statics, built once on the first call, so the returned reference stays
// valid and the constructor and later exchanges see the same order.
const std::vector<TResults::TColumnRule> &TResults::Rules() const
{
// The lambdas capture nothing, which lets them convert to the plain function pointers of
// TColumnRule. The first argument names the part of the item that belongs to the standard's
// family, the second the field in it.
#define MORV_VALUE(v, f) [](TResItem &i) -> double & { return i.v.f; }
#define MORV_RATING(v, f) [](TResItem &i) -> bool & { return i.v.f; }
#define MORV_LIMIT(expr) [](const TLimit &l, double, double, int) { return l.expr; }
    static const std::vector<TColumnRule> force = {
        {0, MORV_VALUE(None, Fmax), MORV_RATING(None, FmVal), false, cmpLE, PointLimit},
        {1, MORV_VALUE(None, Feff), MORV_RATING(None, FeInv), true, cmpLE, PointLimit2},
        {4, MORV_VALUE(None, Tp), MORV_RATING(None, TpVal), false, cmpLE, MORV_LIMIT(None.Ttot)},
    };
    // Copies entries of the list above, so it has to be defined after it. Energy and speed are
    // shown without limit or rating.
    static const std::vector<TColumnRule> none = {
        force[0],
        force[1],
        force[2],
        {7, MORV_VALUE(None, Energy), nullptr, false, cmpNA, nullptr},
        {8, MORV_VALUE(None, Speed), nullptr, false, cmpNA, nullptr},
    };
    static const std::vector<TColumnRule> kom = {
        {0, MORV_VALUE(Kom, Fmax), MORV_RATING(Kom, FmVal), false, cmpLE, PointLimit},
        {1, MORV_VALUE(Kom, Feff), MORV_RATING(Kom, FeVal), false, cmpLE, PointLimit2},
        {4, MORV_VALUE(Kom, Tp), nullptr, false, cmpLE, MORV_LIMIT(Kom.Ttot)},
        {3, MORV_VALUE(Kom, Frest), nullptr, false, cmpNA, nullptr},
    };
    static const std::vector<TColumnRule> tut = {
        {0, MORV_VALUE(Tut, Fmax), MORV_RATING(Tut, FmVal), false, cmpLE, PointLimit},
        {2, MORV_VALUE(Tut, Fstat), MORV_RATING(Tut, FsVal), false, cmpLE, MORV_LIMIT(Tut.Fstat)},
        {5, MORV_VALUE(Tut, Tdyn), MORV_RATING(Tut, TdVal), false, cmpLE, MORV_LIMIT(Tut.Tdyn)},
        {6, MORV_VALUE(Tut, Ttot), MORV_RATING(Tut, TtVal), false, cmpLE, MORV_LIMIT(Tut.Ttot)},
    };
    // Differs from tut in one place: the limit of the dynamic duration comes from the measuring
    // point instead of the fixed Tut.Tdyn.
    static const std::vector<TColumnRule> tutH = {
        tut[0],
        tut[1],
        {5, MORV_VALUE(Tut, Tdyn), MORV_RATING(Tut, TdVal), false, cmpLE, PointLimit2},
        tut[3]};
    // The residual force takes the place of the static force. Both use the name Fstat and the key
    // rkStaticForce, so a list may hold only one of them for Write to find the right column.
    static const std::vector<TColumnRule> tutF = {
        tut[0],
        {3, MORV_VALUE(Tut, Frest), MORV_RATING(Tut, FrVal), false, cmpLE, MORV_LIMIT(Tut.Frest)},
        tut[2],
        tut[3]};
    static const std::vector<TColumnRule> aufz = {
        {0, MORV_VALUE(Aufz, Fmax), nullptr, false, cmpNA, nullptr},
        {2, MORV_VALUE(Aufz, Fstat), MORV_RATING(Aufz, FsVal), false, cmpLE, MORV_LIMIT(Aufz.Fstat)},
        {7, MORV_VALUE(Aufz, Energy), MORV_RATING(Aufz, EVal), false, cmpLE, MORV_LIMIT(Aufz.Energy)},
        {8, MORV_VALUE(Aufz, Speed), nullptr, false, cmpNA, nullptr},
    };
    // Compares with cmpLT, so a value equal to the limit does not meet it. The effective force has
    // one limit for table row 0 (Feff1) and another for the rows after it (FeffA).
    static const std::vector<TColumnRule> bahn = {
        {0, MORV_VALUE(Bahn, Fmax), MORV_RATING(Bahn, FmVal), false, cmpLT, MORV_LIMIT(Bahn.Fpeak)},
        {1, MORV_VALUE(Bahn, Feff), MORV_RATING(Bahn, FeVal), false, cmpLT,
         [](const TLimit &l, double, double, int row) { return row == 0 ? l.Bahn.Feff1 : l.Bahn.FeffA; }},
        {4, MORV_VALUE(Bahn, Tp), nullptr, false, cmpNA, nullptr},
    };
    static const std::vector<TColumnRule> bax = {
        {0, MORV_VALUE(Bax, Fmax), MORV_RATING(Bax, FmVal), false, cmpLT, PointLimit},
        {4, MORV_VALUE(Bax, Tp), MORV_RATING(Bax, TpVal), false, cmpLT, MORV_LIMIT(Bax.Tpulse)},
        {7, MORV_VALUE(Bax, Energy), MORV_RATING(Bax, EnVal), false, cmpLT, MORV_LIMIT(Bax.Energy)},
    };
#undef MORV_VALUE
#undef MORV_RATING
#undef MORV_LIMIT
    switch (StandardRuleClass(FRicht)) {
    case rcKom:
        return kom;
    case rcTut:
        return FRicht == richtTutH ? tutH : FRicht == richtTutF ? tutF : tut;
    case rcAuf:
        return aufz;
    case rcBan:
        return bahn;
    case rcBax:
        return bax;
    default:
        // These standards are told apart by their own ordinal, not by a rule class; whatever is
        // not listed gets the wider list with energy and speed.
        return FRicht == richtKfz1 || FRicht == richtKfz2 || FRicht == richtKfz3 || FRicht == richtApta
                   ? force
                   : none;
    }
}

TResults::TResults(TRichtlinie standard) : FRicht(standard)
{
    const bool poundForce = standard == richtApta || standard == richtAuf3;
    for (const TColumnRule &rule : Rules()) {
        const TResDescr &d = ResDescr[static_cast<std::size_t>(rule.Descr)];
        auto col = std::make_unique<TGridCol>();
        col->FName = QString::fromLatin1(d.Name);
        col->FKey = d.Key;
        col->FHint = tr(d.Hint);
        col->FUnit = poundForce ? PoundForceUnit(d.Phys) : d.Phys;
        const QString title = *d.Title ? QString::fromLatin1(d.Title) : col->FName;
        const QString symbol = PhysUnitSymbol(col->FUnit);
        // The parentheses keep a unit that is itself a quotient, such as m/s, from reading as a
        // second division.
        col->FCaption = PhysQuantity(col->FUnit) == PhysQuantityVelocity
                            ? QStringLiteral("%1 / (%2)").arg(title, symbol)
                            : QStringLiteral("%1 / %2").arg(title, symbol);
        // Taken before the push, so it equals the position the column is about to get; Write and
        // RowExportValues pass it to Cell.
        col->FIndex = static_cast<int>(FCols.size());
        FCols.push_back(std::move(col));
    }
}

TResults::~TResults() = default;

std::unique_ptr<TResults> TResults::CreateFromRicht(TRichtlinie standard)
{
    return std::unique_ptr<TResults>(new TResults(standard));
}

std::unique_ptr<TResults> TResults::CreateFromRule(const TRule &rule)
{
    auto results = CreateFromRicht(rule.Richtlinie());
    // Without an evaluated first row the table keeps its columns but has no rows, and its rating
    // stays fUndef.
    if (rule.Res[1].Exists)
        results->WriteResults(rule.Res, rule.Valid);
    return results;
}

std::unique_ptr<TResults> TResults::CreateFromMeas(const QString &measName, const TRule &rule)
{
    auto table = CreateFromRule(rule);
    table->FMeasName = measName;
    // Appended after the results are written: AppendColumn gives the existing rows their cells,
    // and the result columns keep the indices of Rules().
    const int dateCol = table->AppendColumn(QStringLiteral("Date"), tr("Messzeitpunkt"), rkDate);
    const int deviceCol = table->AppendColumn(QStringLiteral("Device"), tr("Box ID"), rkDevice);
    // The measured rows stand for the evaluated rows in order, so a row left out of the measurement
    // moves the later ones up: row k belongs to the box slot of the k-th evaluated row.
    std::vector<int> boxSlots;
    // Item a belongs to slot a - 1. With items 1 and 3 evaluated the list is {0, 2}, so table row
    // 1 reads slot 2, and the final row in table row 2 finds no entry and gets -1.
    for (int a = 1; a < static_cast<int>(rule.Res.size()); ++a)
        if (rule.Res[static_cast<std::size_t>(a)].Exists && (a == 1 || !table->SingleRow()))
            boxSlots.push_back(a - 1);
    const int used = SensorCount(rule.Sen);
    double lastDate = NoValue;
    QString lastDevice;
    for (int r = 0; r < table->RowCount(); ++r) {
        // The casts hold because NewCell creates exactly these cell types for rkDate and rkDevice.
        auto &date = static_cast<TGridDateValue &>(table->Cell(dateCol, r));
        auto &device = static_cast<TGridStringValue &>(table->Cell(deviceCol, r));
        const int slot = r < static_cast<int>(boxSlots.size()) ? boxSlots[static_cast<std::size_t>(r)] : -1;
        if (slot < 0 || slot >= used) {
            date.FValue = lastDate;
            device.FString = lastDevice;
            continue;
        }
        const TSenItem &sen = rule.Sen[static_cast<std::size_t>(slot)];
        // A slot without a box leaves its cells empty and does not disturb the values carried
        // forward.
        if (!sen.Info.Present)
            continue;
        QDateTime time;
        if (ZeitToDateTime(sen.Ergebnis.Zeitpunkt, time))
            date.FValue = DateTimeToDays(time);
        device.FString = IdToStr(sen.Info.Version.BoxID, true);
        // Both values are carried together, even when the time could not be converted and the date
        // is NaN, so a repeating row never mixes the date of one box with the ID of another.
        lastDate = date.FValue;
        lastDevice = device.FString;
    }
    return table;
}

std::unique_ptr<TResults> TResults::CreateFromSync(TRichtlinie standard, TValid valid, const TRes &results)
{
    auto table = CreateFromRicht(standard);
    table->WriteResults(results, valid);
    return table;
}

// A column or row outside the table throws std::out_of_range. The cell is mutable although the
// method is const, which ExchangeRow relies on.
TGridValue &TResults::Cell(int col, int row) const
{
    return *Row(row).FValues.at(static_cast<std::size_t>(col));
}

// In this class one row is both the measured and the final row, which is why its name stays "Meas"
// and its item is number 1, not 0.
bool TResults::SingleRow() const
{
    return StandardRuleClass(FRicht) == rcAuf;
}

// Gives the new row one cell for each current column. FFinalRow is left alone; a caller that moves
// the final row has to update it.
void TResults::AppendMeasuredRow(int number)
{
    auto row = std::make_unique<TGridRow>();
    if (SingleRow()) {
        row->FName = QStringLiteral("Meas");
        row->FCaption = tr("Messung");
    } else {
        row->FName = QStringLiteral("Meas%1").arg(number);
        row->FCaption = tr("Messung %1").arg(number);
    }
    for (const auto &col : FCols)
        row->FValues.push_back(NewCell(*col));
    FRows.push_back(std::move(row));
}

// The key decides the cell type, and so how the cell prints and exports.
std::unique_ptr<TGridValue> TResults::NewCell(const TGridCol &col)
{
    switch (col.FKey) {
    case rkDate:
        return std::make_unique<TGridDateValue>();
    case rkDevice:
        return std::make_unique<TGridStringValue>();
    default:
        return std::make_unique<TGridValue>();
    }
}

// Keeps the rule that a row has as many cells as there are columns, and answers the new column's
// index. Result columns must already be in place, since their indices come from Rules().
int TResults::AppendColumn(const QString &name, const QString &caption, TResultKey key)
{
    auto col = std::make_unique<TGridCol>();
    col->FName = name;
    col->FCaption = caption;
    col->FKey = key;
    col->FIndex = ColCount();
    for (const auto &row : FRows)
        row->FValues.push_back(NewCell(*col));
    FCols.push_back(std::move(col));
    return ColCount() - 1;
}

// Builds an ordinary row and then renames it, so the number 0 passed here does not show.
void TResults::AppendFinalRow()
{
    AppendMeasuredRow(0);
    TGridRow &row = *FRows.back();
    if (MaximumFinal(FRicht) && !SingleRow()) {
        row.FName = QStringLiteral("Max");
        row.FCaption = tr("Maximalwerte");
    } else if (!SingleRow()) {
        row.FName = QStringLiteral("Mean");
        row.FCaption = tr("Mittelwerte");
    }
    FFinalRow = RowCount() - 1;
}

// A count of 4 gives Meas1 to Meas3 and the final row; a count of 1 gives the final row alone.
// Numbering starts at 1 whatever the table already holds.
void TResults::AddRows(int count)
{
    for (int n = 1; n < count; ++n)
        AppendMeasuredRow(n);
    if (count > 0)
        AppendFinalRow();
}

// Copies between one item and one row, from cell to item when reading. It runs over the rules
// rather than the columns, so date and device cells are left untouched.
void TResults::ExchangeRow(TResItem &item, int row, bool reading) const
{
    const std::vector<TColumnRule> &rules = Rules();
    for (std::size_t c = 0; c < rules.size(); ++c) {
        const TColumnRule &rule = rules[c];
        TGridValue &cell = Cell(static_cast<int>(c), row);
        double &value = rule.Value(item);
        if (reading) {
            value = cell.FValue;
            // Anything but fGood counts as not good, fUndef included. For an inverted flag a bad
            // cell gives false != true, so FeInv becomes true.
            if (rule.Rating)
                rule.Rating(item) = (cell.FValid == fGood) != rule.Inverted;
            continue;
        }
        cell.FValue = value;
        cell.FValid = rule.Rating ? ((rule.Rating(item) != rule.Inverted) ? fGood : fBad) : fUndef;
        // Limits of earlier contents must not stay beside new values; EnterLimits fills them
        // again.
        cell.FLimit = NoValue;
        cell.FComp = cmpNA;
    }
}

void TResults::WriteResults(const TRes &results, TValid valid)
{
    FValid = valid;
    // A working copy, because the accessors of TColumnRule need a modifiable item.
    TRes items = results;
    if (SingleRow()) {
        if (RowCount() == 0)
            AppendFinalRow();
        ExchangeRow(items[1], 0, false);
        FFinalRow = 0;
        return;
    }
    int cursor = 0;
    // The summary is item 0 but the last row, so it is taken last. Missing items leave no gap:
    // with 1, 2, 4 and 0 present, item 4 lands in table row 2 as Meas3 and the summary in row 3.
    for (std::size_t a : {1u, 2u, 3u, 4u, 5u, 0u}) {
        if (!items[a].Exists)
            continue;
        if (cursor >= RowCount()) {
            if (a == 0)
                AppendFinalRow();
            else
                AppendMeasuredRow(cursor + 1);
        }
        ExchangeRow(items[a], cursor, false);
        ++cursor;
    }
}

// Row positions become item numbers, so a gap closed by WriteResults is not restored. An item
// without a row only loses its Exists flag; its old values remain.
TValid TResults::ReadResults(TRes &results) const
{
    if (SingleRow()) {
        // An empty table leaves no earlier result standing as if it had been read.
        results[1].Exists = RowCount() > 0;
        if (results[1].Exists)
            ExchangeRow(results[1], 0, true);
        return FValid;
    }
    for (int a = 0; a < static_cast<int>(results.size()); ++a) {
        TResItem &item = results[static_cast<std::size_t>(a)];
        // With three measured rows and a final row, RowCount() is 4 and items 1 to 3 exist; item 4
        // fails because FFinalRow is 3. FFinalRow == 0 covers a table whose last row is a measured
        // one, and a single row, which then fills both item 0 and item 1.
        item.Exists = RowCount() > 0 && (a < RowCount() || (a == RowCount() && FFinalRow == 0));
        if (item.Exists)
            ExchangeRow(item, a == 0 ? FFinalRow : a - 1, true);
    }
    return FValid;
}

// Overwrites rule.Res first and rule.Valid last. A table without rows passes its own rating on
// unchanged.
void TResults::SetToRule(TRule &rule) const
{
    TValid valid = ReadResults(rule.Res);
    if (valid == fUndef && RowCount() > 0) {
        // The lowest rating in the order fUndef < fBad < fGood: first of the final row, else of all.
        const auto lowest = [](TValid a, TValid b) {
            // Explicit ranks make the result independent of the enum's numeric values; good and
            // bad together give bad.
            const auto rank = [](TValid v) { return v == fUndef ? 0 : v == fBad ? 1 : 2; };
            return rank(b) < rank(a) ? b : a;
        };
        // The highest rank is the neutral start: the first lower rating replaces it.
        valid = fGood;
        for (int c = 0; c < ColCount(); ++c)
            valid = lowest(valid, Cell(c, FFinalRow).FValid);
        if (valid == fUndef) {
            valid = fGood;
            for (int r = 0; r < RowCount(); ++r)
                for (int c = 0; c < ColCount(); ++c)
                    valid = lowest(valid, Cell(c, r).FValid);
        }
    }
    rule.Valid = valid;
}

// Needs the rows to be present, and leaves values and ratings as they are.
void TResults::EnterLimits(const TRule &rule)
{
    const double point = rule.MeasPointLimit();
    const double point2 = rule.MeasPointLimit2();
    const std::vector<TColumnRule> &rules = Rules();
    for (int r = 0; r < RowCount(); ++r)
        for (std::size_t c = 0; c < rules.size(); ++c) {
            TGridValue &cell = Cell(static_cast<int>(c), r);
            const TColumnRule &col = rules[c];
            cell.FLimit = col.Limit ? col.Limit(rule.Limit, point, point2, r) : NoValue;
            // A NaN limit means none applies, so the comparator is withdrawn with it and the cell
            // does not claim a comparison.
            cell.FComp = col.Limit && !std::isnan(cell.FLimit) ? col.Comp : cmpNA;
        }
}

// Finds the column by the decoded key, so names stored by other programs work too. A key the
// standard has no column for is dropped before any row is added.
void TResults::Write(int row, const TResultItem &item)
{
    const TResultKey key = TKeyStrings::Decode(item.Name);
    TGridCol *col = nullptr;
    for (const auto &c : FCols)
        if (c->FKey == key && key != rkUnknown) {
            col = c.get();
            break;
        }
    if (!col)
        return;
    // The unit belongs to the column, so the last item written sets it for all rows.
    col->FUnit = item.Phys;
    int index = 0;
    if (SingleRow()) {
        if (RowCount() == 0)
            AppendFinalRow();
    } else if (row == 0) {
        // The final row has to be the last one. FFinalRow starts at 0, so a table with a single
        // row already counts as having it.
        if (RowCount() != FFinalRow + 1 || RowCount() == 0)
            AppendFinalRow();
        index = FFinalRow;
    } else {
        if (RowCount() == 0)
            AppendFinalRow();
        // Measured rows up to this one, each in front of the final row, so that rows arriving out of
        // order still land at their position.
        while (FFinalRow < row && FFinalRow == RowCount() - 1) {
            // FFinalRow equals the number of measured rows in front, hence the next number.
            // Writing row 2 into an empty table gives Mean, then Meas1 Mean, then Meas1 Meas2
            // Mean, and the item goes to index 1.
            AppendMeasuredRow(FFinalRow + 1);
            std::swap(FRows[static_cast<std::size_t>(FFinalRow)], FRows.back());
            FFinalRow = RowCount() - 1;
        }
        index = row - 1;
    }
    TGridValue &cell = Cell(col->FIndex, index);
    cell.FValue = item.Value;
    cell.FLimit = item.Limit;
    cell.FComp = item.Comp;
    cell.FValid = item.Valid;
}

// Counterpart of Write with the same row numbers: 0 is the final row, n the table row n - 1. The
// column is given by index, and a row the table lacks throws.
void TResults::Read(int col, int row, TResultItem &item) const
{
    const TGridCol &c = Col(col);
    item.Name = TKeyStrings::AsString(c.FKey);
    item.Phys = c.FUnit;
    const TGridValue &cell = Cell(col, row == 0 ? FFinalRow : row - 1);
    item.Value = cell.FValue;
    item.Limit = cell.FLimit;
    item.Comp = cell.FComp;
    item.Valid = cell.FValid;
}

// The names must match the FName values from ResDescr and the two columns of CreateFromMeas; a
// mismatch exports as a missing field. Their order is the field order.
THeader TResults::GetHeader()
{
    return {"Fmax", "Feff", "Fstat", "Tdyn", "Ttot", "Energy", "Speed", "Date", "Device"};
}

// The result has one entry per header field, so positions agree between standards. The pointers
// refer to cells the table owns and must not outlive it.
std::vector<const TGridValue *> TResults::RowExportValues(int row) const
{
    std::vector<const TGridValue *> values;
    for (const QString &name : GetHeader()) {
        const TGridValue *value = nullptr;
        for (const auto &c : FCols)
            if (c->FName == name) {
                value = &Cell(c->FIndex, row);
                break;
            }
        values.push_back(value);
    }
    return values;
}
