/*
 * Maps each listed standard to two factory functions, one for its property frame and one for its
 * limits dialog, and hooks the dialog choice into the form manager. The rows are written by hand
 * and spread once into an array indexed by the standard's ordinal, from which both getters read.
 * The registration stores a callback instead of a fixed class: it asks for the current standard,
 * looks up the factory and returns it wrapped, so the choice follows the open measurement.
 */
#include "app/limits/Rule.Forms.h"

#include "app/limits/Frame_PropFamilies.h"
#include "app/limits/LimitFormAufz.h"
#include "app/limits/LimitFormBaX.h"
#include "app/limits/LimitFormBahn.h"
#include "app/limits/LimitFormKein.h"
#include "app/limits/LimitFormKfz.h"
#include "app/limits/LimitFormKom.h"
#include "app/limits/LimitFormTut.h"
#include "measurement/Rule.Types.h"
#include "ui/controls/FormManager.h"

#include <QCoreApplication>

#include <array>

namespace {

// A constructor has no address, so each instantiation supplies a plain function that fits the
// CFrameProp pointer type; F must derive from TFrameProp for the return to convert.
template <class F>
TFrameProp *Frame(QWidget *owner)
{
    return new F(owner);
}

template <class F>
TFormLimit *Limit(QWidget *owner)
{
    return new F(owner);
}

// Rows can stand in any order because the lookup goes by Richt, and several standards may share
// the same classes. A new standard needs a row here, else both getters return nullptr for it.
constexpr TRuleFormDescr RuleForms[] = {
    {richtKein, &Frame<TFramePropKein>, &Limit<TFormLimitKein>},
    {richtKfz1, &Frame<TFramePropBas>, &Limit<TFormLimitKfz>},
    {richtKfz2, &Frame<TFramePropBas>, &Limit<TFormLimitKfz>},
    {richtKfz3, &Frame<TFramePropBas>, &Limit<TFormLimitKfz>},
    {richtApta, &Frame<TFramePropBas>, &Limit<TFormLimitApta>},
    {richtKom, &Frame<TFramePropKom>, &Limit<TFormLimitKom>},
    {richtKomX, &Frame<TFramePropBas>, &Limit<TFormLimitKomX>},
    {richtKom2, &Frame<TFramePropBas>, &Limit<TFormLimitKomX>},
    {richtTutX, &Frame<TFramePropTut>, &Limit<TFormLimitTutX>},
    {richtTutF, &Frame<TFramePropTut>, &Limit<TFormLimitTutF>},
    {richtTutG, &Frame<TFramePropTut>, &Limit<TFormLimitTutG>},
    {richtTutH, &Frame<TFramePropTut>, &Limit<TFormLimitTutH>},
    {richtTutI, &Frame<TFramePropTut>, &Limit<TFormLimitTutG>},
    {richtTutJ, &Frame<TFramePropTut>, &Limit<TFormLimitTutX>},
    {richtTutA, &Frame<TFramePropTut>, &Limit<TFormLimitTutA>},
    {richtAufz, &Frame<TFramePropBas>, &Limit<TFormLimitAufz>},
    {richtAuf2, &Frame<TFramePropBas>, &Limit<TFormLimitAufz>},
    {richtAuf3, &Frame<TFramePropBas>, &Limit<TFormLimitAuf3>},
    {richtAuf4, &Frame<TFramePropBas>, &Limit<TFormLimitAufz>},
    {richtAuf5, &Frame<TFramePropBas>, &Limit<TFormLimitAufz>},
    {richtBahn, &Frame<TFramePropBas>, &Limit<TFormLimitBahn>},
    {richtDB, &Frame<TFramePropDB>, &Limit<TFormLimitDB>},
    {richtBaX, &Frame<TFramePropDB>, &Limit<TFormLimitBaX>},
    {richtBaX2, &Frame<TFramePropDB>, &Limit<TFormLimitBaX2>},
    {richtBaX3, &Frame<TFramePropDB>, &Limit<TFormLimitBaX>},
    {richtBaX4, &Frame<TFramePropDB>, &Limit<TFormLimitBaX2>},
    {richtBaX5, &Frame<TFramePropDB>, &Limit<TFormLimitBaX>},
    {richtBaX6, &Frame<TFramePropDB>, &Limit<TFormLimitBaX2>},
    {richtVDV, &Frame<TFramePropBas>, &Limit<TFormLimitBahn>},
};

// One slot per standard, in ordinal order; the first row of a standard fills its slot.
const std::array<TRuleFormDescr, richtNil + 1> &RuleFormTable()
{
    // Built on the first call and constant afterwards. A slot that no row matches keeps the
    // descriptor's defaults, two null pointers.
    static const auto table = [] {
        std::array<TRuleFormDescr, richtNil + 1> filled{};
        for (int r = 0; r <= richtNil; ++r)
            for (const TRuleFormDescr &row : RuleForms)
                if (row.Richt == r) {
                    filled[std::size_t(r)] = row;
                    break;
                }
        return filled;
    }();
    return table;
}

} // namespace

CFrameProp GetFramePropClass(TRichtlinie richt)
{
    // Guards the array index. richtNil itself passes, as the array has richtNil + 1 slots, and
    // yields nullptr because no row names it.
    if (richt < 0 || richt > richtNil)
        return nullptr;
    return RuleFormTable()[std::size_t(richt)].FrameClass;
}

TFormLimitClass GetFormLimitClass(TRichtlinie richt)
{
    if (richt < 0 || richt > richtNil)
        return nullptr;
    return RuleFormTable()[std::size_t(richt)].LimitClass;
}

void RegisterLimitsForm(TFormManager &manager, std::function<TRichtlinie()> currentStandard)
{
    // currentStandard is copied into the callback and called there, not during registration, so
    // whatever it refers to must outlive the form manager's use of the callback.
    TFormLook::TGetFormClass getFormClass([currentStandard](const QString &) -> TFormLook::TFormClass {
        const TRichtlinie standard = currentStandard();
        const TFormLimitClass limitClass = GetFormLimitClass(standard);
        if (!limitClass)
            throw EMorvellant(QCoreApplication::translate(
                                  "Rule.Forms", "Für die Richtlinie \"%1\" gibt es keine Grenzwerte.")
                                  .arg(StandardName(standard)));
        // Only the factory pointer is captured; the wrapper widens its result from TFormLimit to
        // QWidget.
        return [limitClass](QWidget *owner) -> QWidget * { return limitClass(owner); };
    });
    // The program's dialog registry names the window beforehand; the class binds to that entry.
    TFormLook *look = manager.TryFindLook(QStringLiteral("Limits"));
    // An existing entry gets just the callback replaced; otherwise a new entry is added. Both ways
    // end with look set for the modal flag.
    if (look)
        look->GetFormClass = std::move(getFormClass);
    else
        look = &manager.AddForm(QStringLiteral("Limits"), std::move(getFormClass), false);
    look->SetModal(true);
}
