/*
 * Creates the rule object for a standard and keeps its default properties, limits and measuring
 * points in the registry under the standard's key. Each registry node is built on first use as a
 * chain of items bound to the FDef fields or the point list, so reading a node fills those fields
 * and writing it stores them; the LoadDef methods then copy them into Prop and Limit. Derived
 * rules add their own items by overriding RegTextItems and RegLimitItems and passing the chain on
 * to the base. The measuring kind lies in the part of Prop that the standard's class selects, and
 * the current point type and its limits follow from it.
 */
#include "measurement/Rule.Classes.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/registry/RegList.h"
#include "foundation/registry/Registry.h"
#include "measurement/Rule.Init.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Rule.Classes", text);
}

// A registry text item bound to a short text of a record.
class TRegString64 : public TRegItem<QString>
{
public:
    // Keeps the address of data, so the record has to outlive the item and stay in place. Both
    // accessors work on that record, not on a value of the base item.
    TRegString64(const QString &name, string64 &data, TRegFlags flags, std::unique_ptr<TRegItem<>> next)
        : TRegItem<QString>(name, QString(), flags, std::move(next)), FText(&data)
    {}
    void SetValue(const QString &value) override
    {
        *FText = string64(value);
        AfterSetValue();
    }
    QString GetValue() const override
    {
        BeforeGetValue();
        return FText->ToString();
    }

private:
    string64 *FText;
};

std::unique_ptr<TRegItem<>> Text(const char *name, string64 &data, std::unique_ptr<TRegItem<>> next)
{
    return std::make_unique<TRegString64>(QString::fromLatin1(name), data, TRegFlags(), std::move(next));
}

template <class T>
std::unique_ptr<TRegItem<>> Item(const char *name, T &data, std::unique_ptr<TRegItem<>> next)
{
    return std::make_unique<TRegItem<T>>(QString::fromLatin1(name), data, data, TRegFlags(), std::move(next));
}

// The chain of double items name_i -> *fields_i in the given order, in front of next.
std::unique_ptr<TRegItem<>> Doubles(std::initializer_list<std::pair<const char *, double *>> items,
                                    std::unique_ptr<TRegItem<>> next)
{
    std::vector<std::pair<const char *, double *>> list(items);
    // Runs backwards because each new item goes in front of the chain: for Fmax and Fmax2, Fmax2
    // is linked to next first and Fmax then to Fmax2, which gives the order of the list.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        next = Item(it->first, *it->second, std::move(next));
    return next;
}

// Upper bound of the stored measuring kind per standard; -1: not stored.
int MeasKindBound(TRichtlinie standard)
{
    switch (standard) {
    case richtKein:
    case richtKom:
    case richtTutA:
        return 1;
    case richtKomX:
    case richtKom2:
    case richtTutJ:
        return 0;
    case richtTutX:
    case richtTutF:
    case richtTutG:
    case richtTutI:
        return 3;
    case richtTutH:
        return 2;
    case richtDB:
        return 5;
    case richtBaX:
    case richtBaX2:
    case richtBaX3:
    case richtBaX4:
    case richtBaX5:
    case richtBaX6:
        return 11;
    // SetMeasKind leaves Prop untouched for these standards.
    default:
        return -1;
    }
}

} // namespace

// Never answers null: a standard without a case gets a TRuleKein for richtNil. Standards that
// share a class differ through the standard passed to it. The new rule has read nothing from the
// registry yet; LoadDefault or the LoadDef methods do that.
PRule TRule::CreateRule(TRichtlinie standard)
{
    switch (standard) {
    case richtKein:
        return std::make_shared<TRuleKein>(standard);
    case richtKfz1:
    case richtKfz2:
    case richtKfz3:
        return std::make_shared<TRuleKfz>(standard);
    case richtApta:
        return std::make_shared<TRuleApta>(standard);
    case richtKomX:
    case richtKom2:
        return std::make_shared<TRuleKomX>(standard);
    case richtKom:
        return std::make_shared<TRuleKom>(standard);
    case richtTutX:
        return std::make_shared<TRuleTutX>(standard);
    case richtTutF:
        return std::make_shared<TRuleTutF>(standard);
    case richtTutG:
    case richtTutI:
        return std::make_shared<TRuleTutG>(standard);
    case richtTutH:
        return std::make_shared<TRuleTutH>(standard);
    case richtTutJ:
        return std::make_shared<TRuleTutJ>(standard);
    case richtTutA:
        return std::make_shared<TRuleTutA>(standard);
    case richtAufz:
    case richtAuf2:
    case richtAuf4:
    case richtAuf5:
        return std::make_shared<TRuleAufz>(standard);
    case richtAuf3:
        return std::make_shared<TRuleAufU>(standard);
    case richtBahn:
    case richtVDV:
        return std::make_shared<TRuleBahn>(standard);
    case richtDB:
        return std::make_shared<TRuleDB>(standard);
    case richtBaX:
        return std::make_shared<TRuleBaX>(standard);
    case richtBaX2:
    case richtBaX3:
    case richtBaX4:
    case richtBaX5:
    case richtBaX6:
        return std::make_shared<TRuleBaX2>(standard);
    default:
        return std::make_shared<TRuleKein>(richtNil);
    }
}

void TRule::CreateNewRule(PRule &rule, TRichtlinie standard)
{
    FreeRule(rule);
    rule = CreateRule(standard);
}

// Replaces the rule by one for another standard and keeps what CopyRule carries over. The defaults
// are loaded first, so that limits and other values CopyRule does not take come from the new
// standard. The old rule is replaced last, so an exception before that leaves it in place.
void TRule::CreateRuleCopy(PRule &rule, TRichtlinie standard)
{
    PRule copy = CreateRule(standard);
    copy->LoadDefault();
    if (rule)
        copy->CopyRule(*rule);
    rule = std::move(copy);
}

void TRule::ExchangeRule(PRule &rule, const PRule &newRule)
{
    if (rule != newRule)
        rule = newRule;
}

TRule::TRule(TRichtlinie standard) : FRicht(standard)
{}

TRule::~TRule() = default;

int TRule::ReadMeasKind(const TProp &prop, TRichtlinie standard)
{
    // Stays the answer when no variant is handed to the lambda.
    int kind = 0;
    WithPropVariant(prop, StandardRuleClass(standard),
                    [&kind](const auto &variant) { kind = variant.Messart; });
    return kind;
}

int TRule::MeasKind() const
{
    return ReadMeasKind(Prop, FRicht);
}

void TRule::SetMeasKind(int value)
{
    const int bound = MeasKindBound(FRicht);
    if (bound < 0)
        return;
    // For richtTutX, with a bound of 3, a value of 7 is stored as 3.
    value = std::min(value, bound);
    WithPropVariant(Prop, StandardRuleClass(FRicht), [value](auto &variant) { variant.Messart = value; });
}

// A message set by the rule itself comes first, then the warning; the fail text is asked for only
// when there is no warning.
QString TRule::Fehlermeldung() const
{
    if (!FFehlermeldung.isEmpty())
        return FFehlermeldung;
    QString text;
    GetWarning(text);
    if (text.isEmpty())
        GetFailText(text);
    return text;
}

TRulePoint &TRule::Point() const
{
    // Built on first use, also from const methods, and then kept; it depends on the standard
    // alone.
    if (!FPoint)
        FPoint = TRulePoint::CreateRulePoint(FRicht);
    return *FPoint;
}

TPointType TRule::CurrentPointType() const
{
    // The point type is not stored but derived from the measuring kind, so a change of the kind
    // changes the type and the point limits with it.
    return Point().TypeFromIndex(MeasKind());
}

TPointType TRule::GetPointType()
{
    return CurrentPointType();
}

void TRule::SetPointType(TPointType type)
{
    // Goes through SetMeasKind, so the index is held to the standard's bound and dropped for a
    // standard that stores no kind.
    SetMeasKind(Point().TypeIndex(type));
}

void TRule::SetTestType(int)
{}

int TRule::GetTestType()
{
    return 0;
}

void TRule::GetWarning(QString &text) const
{
    text.clear();
}

void TRule::GetFailText(QString &text) const
{
    text.clear();
}

// Carries over what does not depend on the standard: remark, common properties, PropX and sensor
// data. Limit stays that of this rule.
void TRule::CopyRule(const TRule &source)
{
    Bemerkung = source.Bemerkung;
    Prop.Bas = source.Prop.Bas;
    PropX = source.PropX;
    Sen = source.Sen;
    // The kind goes through the accessors because source may be of another class, with its kind in
    // another variant and another bound: kind 5 of a richtDB rule arrives in a richtTutX rule as
    // 3.
    SetMeasKind(source.MeasKind());
}

bool TRule::EqualPropRes(const TProp &prop) const
{
    // Only the measuring kind counts here; EqualProp compares the whole record. Both kinds are
    // read as this rule's standard lays them out.
    return ReadMeasKind(prop, FRicht) == MeasKind();
}

bool TRule::IsDefaultMax() const
{
    return true;
}

void TRule::LoadedRows(TRows &)
{}

void TRule::Validate()
{
    FFehlermeldung.clear();
}

bool TRule::HasValPol(int index) const
{
    return index <= 5;
}

void TRule::AfterLoad()
{}

TRegNode &TRule::RegProp()
{
    // Built on demand and not in the constructor, where the virtual RegTextItems would not reach
    // the override of a derived class.
    if (!FRegProp)
        FRegProp = std::make_unique<TRegNode>(HKEY_CURRENT_USER, GetStandardRegKey(FRicht), TRegFlags(),
                                              Item("Bemerkung", FDefBemerkung, RegTextItems(nullptr)));
    return *FRegProp;
}

TRegNode &TRule::RegLimit()
{
    // Stored values overwrite the defaults they name; a missing value keeps the shipped default.
    if (!FRegLimit)
        FRegLimit = std::make_unique<TRegNode>(HKEY_CURRENT_USER, GetStandardRegKey(FRicht),
                                               TRegFlags(rfNoDefault), RegLimitItems(nullptr));
    return *FRegLimit;
}

TRegNode &TRule::RegPoints()
{
    if (!FRegPoints)
        FRegPoints = std::make_unique<TRegNode>(
            HKEY_CURRENT_USER, GetStandardRegKey(FRicht), TRegFlags(),
            std::make_unique<TRegStrings>(QStringLiteral("Punkt%d"), FMeasPoints, TRegFlags()));
    return *FRegPoints;
}

// Binds the items to FDefProp, not to Prop, so the registry never reads into or writes from the
// current properties directly. Each call puts its item in front, so the finished chain runs from
// Pruefer back to Messpunkt and then to next.
std::unique_ptr<TRegItem<>> TRule::RegTextItems(std::unique_ptr<TRegItem<>> next)
{
    TPropBas &bas = FDefProp.Bas;
    next = Text("Messpunkt", bas.Messpunkt, std::move(next));
    next = Text("System", bas.System, std::move(next));
    next = Text("Objekt", bas.Objekt, std::move(next));
    next = Text("Kunde", bas.Kunde, std::move(next));
    return Text("Pruefer", bas.Pruefer, std::move(next));
}

// The items of a derived class come in as next and so follow the common ones. Each name is the key
// of a stored value: renaming one loses what users have saved under it.
std::unique_ptr<TRegItem<>> TRule::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitBas &bas = FDefLimit.Bas;
    next = Doubles({{"Fmax", &bas.Fmax}, {"Fmax2", &bas.Fmax2}, {"Ftrigg", &bas.Ftrigg}}, std::move(next));
    next = Item("Fauto2", bas.Fauto2, std::move(next));
    next = Item("Fauto", bas.Fauto, std::move(next));
    next = Doubles({{"Tmin", &bas.Tmin}, {"Tmax", &bas.Tmax}}, std::move(next));
    next = Item("TmaxAuto", bas.TmaxAuto, std::move(next));
    return Item("TminAuto", bas.TminAuto, std::move(next));
}

void TRule::LoadDefault()
{
    // One registry object and one reading of the hive for both: every file load comes here, and both
    // nodes lie in the same hive.
    TRegistry reg(KEY_READ);
    reg.SetRootKey(RegProp().Root());
    // Held to the end of the method, so that both loads below fall within the one reading.
    const THive::TReading reading = reg.ReadTogether();
    LoadDefProps(reg);
    LoadDefLimits(reg);
    // The sensor data of an earlier measurement is dropped, and every entry starts with the same
    // rate and calibration time.
    Sen = TSen{};
    for (TSenItem &item : Sen) {
        item.Ergebnis.Rate = 2;
        item.Ergebnis.CalTime = 12;
    }
    // With the debug flag set, every sensor entry is filled with made-up results: entry 0 gets
    // measurement number 1, the present time and a calibration date 300 days back.
    if (HasDebugFlag(debugTestwerteFürErgebnis)) {
        const QDateTime now = QDateTime::currentDateTime();
        for (std::size_t i = 0; i < Sen.size(); ++i) {
            TSenItem &item = Sen[i];
            item.Info.Present = true;
            item.Ergebnis.ID.Messung = static_cast<std::uint8_t>(i + 1);
            DateTimeToZeit(now, item.Ergebnis.Zeitpunkt);
            DateToDatum(now.date().addDays(-300), item.Ergebnis.CalDate);
        }
    }
}

void TRule::LoadDefProps()
{
    TRegistry reg(KEY_READ);
    LoadDefProps(reg);
}

void TRule::LoadDefProps(TRegistry &reg)
{
    RegProp().Read(reg);
    // A copy, so later changes to Prop do not touch the defaults until SetDefProp stores them.
    Prop = FDefProp;
}

void TRule::LoadDefLimits()
{
    TRegistry reg(KEY_READ);
    LoadDefLimits(reg);
}

void TRule::LoadDefLimits(TRegistry &reg)
{
    Law = StandardName(FRicht);
    // The shipped defaults have to be set before the read: the node leaves fields without a stored
    // value alone, and these would otherwise keep what an earlier read or SetDefLimit put there.
    FDefLimit = DefaultLimits(FRicht);
    RegLimit().Read(reg);
    Limit = FDefLimit;
    // A verdict reached under the former limits no longer holds. ValidateAfterLoad turns the value
    // into fBad if nothing has set it by then.
    Valid = fUndef;
}

void TRule::GetDefProp(TProp &prop, QString &remark)
{
    FDefProp = TProp();
    RegProp().Read();
    // The caller's time survives the overwrite, as it belongs to the measurement and not to the
    // defaults.
    const double time = prop.Bas.Zeitpunkt;
    prop = FDefProp;
    prop.Bas.Zeitpunkt = time;
    remark = FDefBemerkung;
}

void TRule::SetDefProp(const TProp &prop, const QString &remark)
{
    // The fields have to be set before Write, because the items of the node take their values from
    // them.
    FDefProp = prop;
    FDefBemerkung = remark;
    RegProp().Write();
}

void TRule::GetDefLimit(TLimit &limit)
{
    // Reset for the same reason as in LoadDefLimits. The rule's own Limit is not changed by this
    // call.
    FDefLimit = DefaultLimits(FRicht);
    RegLimit().Read();
    limit = FDefLimit;
}

// Stores the defaults only; Limit keeps its values until the next LoadDefLimits.
void TRule::SetDefLimit(const TLimit &limit)
{
    FDefLimit = limit;
    RegLimit().Write();
}

void TRule::GetMeasPoints(QStringList &list)
{
    RegPoints().Read();
    list = FMeasPoints;
}

void TRule::SetMeasPoints(const QStringList &list)
{
    // The node is bound to FMeasPoints, so the list has to be there before Write.
    FMeasPoints = list;
    RegPoints().Write();
}

// Compares the encoded records instead of field after field, so a field added to the encoding is
// covered without a change here. Encode has to fill all Size bytes, since both arrays start
// uninitialised.
bool TRule::EqualLimit(const TLimit &limit) const
{
    std::uint8_t a[TLimit::Size];
    std::uint8_t b[TLimit::Size];
    Limit.Encode(a);
    limit.Encode(b);
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

bool TRule::EqualProp(const TProp &prop) const
{
    // Both records are encoded for this rule's class, so prop has to hold the variant of the same
    // class for the answer to mean anything.
    const TRuleClass ruleClass = StandardRuleClass(FRicht);
    std::uint8_t a[TProp::Size];
    std::uint8_t b[TProp::Size];
    Prop.Encode(a, ruleClass);
    prop.Encode(b, ruleClass);
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

double TRule::MeasPointLimit() const
{
    return Point().PointLimit(CurrentPointType(), Limit);
}

double TRule::MeasPointLimit2() const
{
    return Point().PointLimit2(CurrentPointType(), Limit);
}

double TRule::MeasPointLimitD() const
{
    return Point().PointLimitD(CurrentPointType(), Limit);
}

bool TRule::PointLimitReachesFmax2() const
{
    const double limit = MeasPointLimit();
    // NaN, a point type without a limit, counts as reaching Fmax2. With an Fmax2 of 150, a limit
    // of 150 answers true and one of 120 false.
    return std::isnan(limit) || limit >= Limit.Bas.Fmax2;
}

void TRule::ValidateAfterLoad()
{
    // Still undefined after loading means that no results came with the data. Fehlermeldung()
    // prefers the text set here to the warning and the fail text.
    if (Valid == fUndef) {
        Valid = fBad;
        FFehlermeldung = tr("Ergebnisse fehlen");
    }
}

TRuleBas::TRuleBas(TRichtlinie standard) : TRule(standard)
{
    InitResults();
}

void TRuleBas::InitResults()
{
    Res = DefaultResults(Richtlinie());
}

void TRuleBas::GetFailText(QString &text) const
{
    // The calibration flag of the first result speaks for the whole measurement; the text is empty
    // when it is set.
    text = Res[0].CalVal ? QString() : tr("Messung(en) mit zu alter oder ungültiger Kalibrierung.");
}

double TRuleForce::ForceRange() const
{
    // Uses the stiffness of the first sensor entry. Derived rules treat an answer of 0 as unknown
    // and put a fallback in its place.
    return RawToSpringRate(Sen[0].Ergebnis.Stiffness, Richtlinie());
}

bool TRuleKein::IsDefaultMax() const
{
    return MeasKind() != 0;
}

std::unique_ptr<TRegItem<>> TRuleKein::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitNone &l = FDefLimit.None;
    return TRule::RegLimitItems(Doubles({{"Fpeak", &l.Fpeak},
                                         {"Fpeak2", &l.Fpeak2},
                                         {"Feff", &l.Feff},
                                         {"Feff2", &l.Feff2},
                                         {"Ttot", &l.Ttot}},
                                        std::move(next)));
}

// Shares the TLimitNone record with TRuleKein but stores just two of its fields; the others keep
// what DefaultLimits gives.
std::unique_ptr<TRegItem<>> TRuleKfz::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitNone &l = FDefLimit.None;
    return TRule::RegLimitItems(Doubles({{"Fpeak", &l.Fpeak}, {"Ttot", &l.Ttot}}, std::move(next)));
}

std::unique_ptr<TRegItem<>> TRuleApta::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitNone &l = FDefLimit.None;
    return TRule::RegLimitItems(
        Doubles({{"Fpeak", &l.Fpeak}, {"Ttot", &l.Ttot}, {"Feff", &l.Feff}}, std::move(next)));
}

void TRuleKomX::CopyRule(const TRule &source)
{
    TRuleForce::CopyRule(source);
    // Set after the base copy, so a copied rule starts with 0, which TRuleKom::GetTestType answers
    // as ttGeneral.
    Prop.Kom.Pruefart = 0;
}

std::unique_ptr<TRegItem<>> TRuleKomX::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitKom &l = FDefLimit.Kom;
    return TRule::RegLimitItems(
        Doubles({{"FpeakH", &l.FpeakH}, {"FeffH", &l.FeffH}, {"Ttot", &l.Ttot}}, std::move(next)));
}

void TRuleKom::SetTestType(int value)
{
    // Any value other than ttIntermediate is stored as 0 and comes back as ttGeneral.
    Prop.Kom.Pruefart = value == ttIntermediate ? 1 : 0;
}

int TRuleKom::GetTestType()
{
    return Prop.Kom.Pruefart != 0 ? ttIntermediate : ttGeneral;
}

std::unique_ptr<TRegItem<>> TRuleKom::RegTextItems(std::unique_ptr<TRegItem<>> next)
{
    return TRuleKomX::RegTextItems(Item("Pruefung", FDefProp.Kom.Pruefart, std::move(next)));
}

std::unique_ptr<TRegItem<>> TRuleKom::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitKom &l = FDefLimit.Kom;
    // Calls TRule directly and not TRuleKomX, whose version would put FpeakH, FeffH and Ttot into
    // the chain a second time.
    return TRule::RegLimitItems(Doubles({{"FpeakH", &l.FpeakH},
                                         {"FeffH", &l.FeffH},
                                         {"Ttot", &l.Ttot},
                                         {"FpeakN", &l.FpeakN},
                                         {"FeffN", &l.FeffN}},
                                        std::move(next)));
}

void TRuleTut::CopyRule(const TRule &source)
{
    TRuleForce::CopyRule(source);
    // Only a source of the same class has an Antrieb in its properties; for others this rule keeps
    // its own, in CreateRuleCopy the default loaded before.
    if (StandardRuleClass(source.Richtlinie()) == rcTut)
        Prop.Tut.Antrieb = source.Prop.Tut.Antrieb;
}

bool TRuleTut::IsDefaultMax() const
{
    return PointLimitReachesFmax2();
}

std::unique_ptr<TRegItem<>> TRuleTut::RegTextItems(std::unique_ptr<TRegItem<>> next)
{
    return TRuleForce::RegTextItems(Text("Antrieb", FDefProp.Tut.Antrieb, std::move(next)));
}

std::unique_ptr<TRegItem<>> TRuleTut::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitTut &l = FDefLimit.Tut;
    return TRule::RegLimitItems(Doubles({{"Fdyn", &l.Fdyn},
                                         {"Fstat", &l.Fstat},
                                         {"Frest", &l.Frest},
                                         {"FpeakL", &l.FpeakL},
                                         {"FpeakM", &l.FpeakM},
                                         {"FpeakH", &l.FpeakH},
                                         {"Tdyn", &l.Tdyn},
                                         {"Tdyn2", &l.Tdyn2},
                                         {"Ttot", &l.Ttot},
                                         {"Tper", &l.Tper}},
                                        std::move(next)));
}

double TRuleAufz::ForceRange() const
{
    const double k = TRuleForce::ForceRange();
    if (k != 0.0)
        return k;
    // Without a known stiffness the fallback depends on the standard's length unit, so that the
    // spring rate fits the units of its limits.
    return StandardLengthUnit(Richtlinie()) == puInch ? 142.75367886831614 : 25000.0;
}

double TRuleAufz::FpeakLimit() const
{
    // The peak force of a spring that takes up the permitted energy: E = F² / (2k) solved for F. A
    // rate of 25000 and an energy of 4 give the root of 200000, about 447.2.
    return std::sqrt(EnergySpringRate(Richtlinie(), ForceRange()) * 2 * Limit.Aufz.Energy);
}

std::unique_ptr<TRegItem<>> TRuleAufz::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitAufz &l = FDefLimit.Aufz;
    return TRule::RegLimitItems(Doubles({{"Energy", &l.Energy}, {"Fstat", &l.Fstat}}, std::move(next)));
}

std::unique_ptr<TRegItem<>> TRuleBahn::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitBahn &l = FDefLimit.Bahn;
    return TRule::RegLimitItems(
        Doubles({{"Fpeak", &l.Fpeak}, {"Feff1", &l.Feff1}, {"FeffA", &l.FeffA}}, std::move(next)));
}

std::unique_ptr<TRegItem<>> TRuleDB::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitBahn &l = FDefLimit.Bahn;
    // Goes through TRuleBahn, which adds Fpeak, Feff1 and FeffA, so only the further limits are
    // listed here.
    return TRuleBahn::RegLimitItems(Doubles({{"Feff2", &l.Feff2},
                                             {"Feff3", &l.Feff3},
                                             {"Feff4", &l.Feff4},
                                             {"Feff5", &l.Feff5},
                                             {"Feff6", &l.Feff6}},
                                            std::move(next)));
}

double TRuleBaX::ForceRange() const
{
    const double k = TRuleForce::ForceRange();
    // One fallback for all standards of this class, whatever their length unit.
    return k != 0.0 ? k : 10000.0;
}

bool TRuleBaX::IsDefaultMax() const
{
    return PointLimitReachesFmax2();
}

std::unique_ptr<TRegItem<>> TRuleBaX::RegLimitItems(std::unique_ptr<TRegItem<>> next)
{
    TLimitBax &l = FDefLimit.Bax;
    // Tpulse is stored under the name "Pulse", unlike the other fields, whose names match their
    // keys; stored values are found only under that name.
    return TRule::RegLimitItems(Doubles({{"Fp50", &l.Fp50},
                                         {"Fp100", &l.Fp100},
                                         {"Fp300", &l.Fp300},
                                         {"Fp500", &l.Fp500},
                                         {"Pulse", &l.Tpulse},
                                         {"Energy", &l.Energy}},
                                        std::move(next)));
}
