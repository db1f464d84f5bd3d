/*
 * Maps measuring standards to the forms that edit their limits and registers the form named
 * Limits. GetFormLimitClass looks a standard up in a table indexed by its ordinal, built once from
 * the list of pairs. The registered callback asks for the current standard, gets the class for it
 * and returns a factory for the widget, or throws when the standard has no form.
 */
#include "app/Rule.Forms.h"

#include "app/LimitFormAufz.h"
#include "app/LimitFormBaX.h"
#include "app/LimitFormBahn.h"
#include "app/LimitFormKein.h"
#include "app/LimitFormKfz.h"
#include "app/LimitFormKom.h"
#include "app/LimitFormTut.h"
#include "measurement/Rule.Types.h"
#include "ui/FormManager.h"

#include <QCoreApplication>

#include <array>

namespace {

// Gives each form class a plain function with the same signature, so that their construction can
// be kept in a table.
template <class F>
TFormLimit *Make(QWidget *owner)
{
    return new F(owner);
}

constexpr TRuleFormDescr RuleForms[] = {
    {richtKein, &Make<TFormLimitKein>}, {richtKfz1, &Make<TFormLimitKfz>},
    {richtKfz2, &Make<TFormLimitKfz>},  {richtKfz3, &Make<TFormLimitKfz>},
    {richtApta, &Make<TFormLimitApta>}, {richtKom, &Make<TFormLimitKom>},
    {richtKomX, &Make<TFormLimitKomX>}, {richtKom2, &Make<TFormLimitKomX>},
    {richtTutX, &Make<TFormLimitTutX>}, {richtTutF, &Make<TFormLimitTutF>},
    {richtTutG, &Make<TFormLimitTutG>}, {richtTutH, &Make<TFormLimitTutH>},
    {richtTutI, &Make<TFormLimitTutG>}, {richtTutJ, &Make<TFormLimitTutX>},
    {richtTutA, &Make<TFormLimitTutA>}, {richtAufz, &Make<TFormLimitAufz>},
    {richtAuf2, &Make<TFormLimitAufz>}, {richtAuf3, &Make<TFormLimitAuf3>},
    {richtAuf4, &Make<TFormLimitAufz>}, {richtAuf5, &Make<TFormLimitAufz>},
    {richtBahn, &Make<TFormLimitBahn>}, {richtDB, &Make<TFormLimitDB>},
    {richtBaX, &Make<TFormLimitBaX>},   {richtBaX2, &Make<TFormLimitBaX2>},
    {richtBaX3, &Make<TFormLimitBaX>},  {richtBaX4, &Make<TFormLimitBaX2>},
    {richtBaX5, &Make<TFormLimitBaX>},  {richtBaX6, &Make<TFormLimitBaX2>},
    {richtVDV, &Make<TFormLimitBahn>},
};

// One slot per standard, in ordinal order; the first row of a standard fills its slot.
const std::array<TRuleFormDescr, richtNil + 1> &RuleFormTable()
{
    // Filled on the first call; a standard without a row keeps an empty entry, which callers see
    // as a null class.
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

TFormLimitClass GetFormLimitClass(TRichtlinie richt)
{
    // Checked before indexing, since the table ends at richtNil.
    if (richt < 0 || richt > richtNil)
        return nullptr;
    return RuleFormTable()[std::size_t(richt)].LimitClass;
}

void RegisterLimitsForm(TFormManager &manager, std::function<TRichtlinie()> currentStandard)
{
    TFormLook &look = manager.AddForm(
        QStringLiteral("Limits"),
        TFormLook::TGetFormClass([currentStandard](const QString &) -> TFormLook::TFormClass {
            // Asked when the form class is requested, not at registration, so a later change of
            // standard takes effect.
            const TRichtlinie standard = currentStandard();
            const TFormLimitClass limitClass = GetFormLimitClass(standard);
            if (!limitClass)
                throw EMorvellant(QCoreApplication::translate(
                                      "Rule.Forms", "Für die Richtlinie \"%1\" gibt es keine Grenzwerte.")
                                      .arg(StandardName(standard)));
            // Captures the function pointer by value, so the factory stays valid after this
            // callback returns.
            return [limitClass](QWidget *owner) -> QWidget * { return limitClass(owner); };
        }),
        false);
    look.SetModal(true);
}
