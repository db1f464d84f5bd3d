/*
 * Follows rule objects from creation to replacement: TRule::CreateRule picks a class by standard,
 * the rule then loads limits, properties and points for that standard, and copies or messages pass
 * it on. Rules are held through PRule, so several tests read use_count to see who still owns an
 * object. Two kinds of state reach beyond a single rule: the defaults stored per standard, which a
 * rule created later reads back, and the listeners of TRuleMessage. A test that subscribes has to
 * leave again before its locals go out of scope.
 */
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Messaging.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Names the class whose visit operation a rule calls.
class TClassName : public TRuleVisitor
{
public:
    QString name;
    void Visit(TRuleKein &) override { name = "Kein"; }
    void Visit(TRuleKfz &) override { name = "Kfz"; }
    void Visit(TRuleApta &) override { name = "Apta"; }
    void Visit(TRuleKom &) override { name = "Kom"; }
    void Visit(TRuleKomX &) override { name = "KomX"; }
    void Visit(TRuleTutX &) override { name = "TutX"; }
    void Visit(TRuleTutF &) override { name = "TutF"; }
    void Visit(TRuleTutH &) override { name = "TutH"; }
    void Visit(TRuleTutG &) override { name = "TutG"; }
    void Visit(TRuleTutJ &) override { name = "TutJ"; }
    void Visit(TRuleTutA &) override { name = "TutA"; }
    void Visit(TRuleAufz &) override { name = "Aufz"; }
    void Visit(TRuleAufU &) override { name = "AufU"; }
    void Visit(TRuleBahn &) override { name = "Bahn"; }
    void Visit(TRuleDB &) override { name = "DB"; }
    void Visit(TRuleBaX &) override { name = "BaX"; }
    void Visit(TRuleBaX2 &) override { name = "BaX2"; }
};

QString ClassOf(TRichtlinie standard)
{
    TClassName visitor;
    TRule::CreateRule(standard)->Accept(visitor);
    return visitor.name;
}

} // namespace

TEST(RuleFactory, ClassPerStandard)
{
    // Compares classes, not standards, because standards can share a class: richtTutI is served by
    // TutG, and richtGap2, which has no class of its own, by Kein.
    const struct
    {
        TRichtlinie standard;
        const char *name;
    } cases[] = {
        {richtKein, "Kein"}, {richtKfz3, "Kfz"},  {richtApta, "Apta"}, {richtKom, "Kom"},
        {richtKom2, "KomX"}, {richtTutX, "TutX"}, {richtTutF, "TutF"}, {richtTutH, "TutH"},
        {richtTutI, "TutG"}, {richtTutJ, "TutJ"}, {richtTutA, "TutA"}, {richtAuf5, "Aufz"},
        {richtAuf3, "AufU"}, {richtVDV, "Bahn"},  {richtDB, "DB"},     {richtBaX, "BaX"},
        {richtBaX6, "BaX2"}, {richtGap2, "Kein"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassOf(c.standard), QString::fromLatin1(c.name)) << c.standard;
    // A standard without a class reports richtNil instead of the number asked for, while richtTutI
    // keeps its own value although its class is TutG. The cast value 40 must get the same fallback
    // and not a null pointer.
    EXPECT_EQ(TRule::CreateRule(richtGap2)->Richtlinie(), richtNil);
    EXPECT_EQ(TRule::CreateRule(static_cast<TRichtlinie>(40))->Richtlinie(), richtNil);
    EXPECT_EQ(TRule::CreateRule(richtTutI)->Richtlinie(), richtTutI);
    EXPECT_TRUE(std::isnan(TRule::CreateRule(richtTutX)->Res[3].Tut.Frest));
}

TEST(RuleFactory, SharingCountsHolders)
{
    PRule rule = TRule::CreateRule(richtKein);
    PRule holder = TRule::AquireRule(rule);
    EXPECT_EQ(rule.use_count(), 2);
    TRule::ExchangeRule(holder, rule);
    EXPECT_EQ(rule.use_count(), 2);
    std::weak_ptr<TRule> old = rule;
    PRule other = TRule::CreateRule(richtDB);
    // rule moves on to the object of other; the first object now lives through holder alone, until
    // FreeRule drops it and sets holder to null.
    TRule::ExchangeRule(rule, other);
    EXPECT_FALSE(old.expired());
    TRule::FreeRule(holder);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(other.use_count(), 2);
    TRule::CreateNewRule(rule, richtTutA);
    EXPECT_EQ(other.use_count(), 1);
    EXPECT_EQ(rule->Richtlinie(), richtTutA);
}

TEST(RuleMeasKind, StoredByStandardWithItsBound)
{
    PRule tutH = TRule::CreateRule(richtTutH);
    // A kind that is too high is cut to the last point of the standard: TutH offers three, index 0
    // to 2, so 7 becomes 2. The value -1 passes unchanged.
    tutH->SetMeasKind(7);
    EXPECT_EQ(tutH->Prop.Tut.Messart, 2);
    tutH->SetMeasKind(-1);
    EXPECT_EQ(tutH->MeasKind(), -1);
    PRule lift = TRule::CreateRule(richtAufz);
    // For the lift the bound is 0. The standard also decides which part of Prop takes the kind:
    // None here, Tut above, Bahn below.
    lift->SetMeasKind(3);
    EXPECT_EQ(lift->MeasKind(), 0);
    EXPECT_EQ(lift->Prop.None.Messart, 0);
    PRule bax = TRule::CreateRule(richtBaX4);
    bax->SetMeasKind(20);
    EXPECT_EQ(bax->Prop.Bahn.Messart, 11);

    PRule kom = TRule::CreateRule(richtKom);
    kom->LoadDefault();
    // Kind and point type are two views of one choice: kind 1 reads back as ptBeside, and setting
    // ptMain turns the kind into 0. A type that this standard does not offer, such as ptStair_Pro,
    // gives -1.
    kom->SetMeasKind(1);
    EXPECT_EQ(kom->GetPointType(), ptBeside);
    EXPECT_EQ(kom->MeasPointLimit(), 250);
    kom->SetPointType(ptMain);
    EXPECT_EQ(kom->MeasKind(), 0);
    kom->SetPointType(ptStair_Pro);
    EXPECT_EQ(kom->MeasKind(), -1);
}

TEST(RuleDefaults, LoadDefaultGivesTheBoxDefaultRecords)
{
    PRule rule = TRule::CreateRule(richtTutG);
    rule->Sen[2].Info.Present = true;
    rule->LoadDefault();
    EXPECT_EQ(rule->Law, QStringLiteral("DIN 18650-1"));
    EXPECT_EQ(rule->Limit.Tut.Ttot, 5.25);
    EXPECT_EQ(rule->Valid, fUndef);
    for (const TSenItem &item : rule->Sen) {
        EXPECT_FALSE(item.Info.Present);
        EXPECT_EQ(item.Ergebnis.Rate, 2);
        EXPECT_EQ(item.Ergebnis.CalTime, 12);
    }
    PRule unknown = TRule::CreateRule(richtGap5);
    unknown->LoadDefault();
    EXPECT_EQ(unknown->Limit.None.Fpeak, 250);
}

TEST(RuleDefaults, StoredLimitsAndPropertiesAreSharedPerStandard)
{
    PRule first = TRule::CreateRule(richtDB);
    first->LoadDefault();
    // Edits a copy, so first keeps the limits it loaded before SetDefLimit; that is why it differs
    // from second at the end.
    TLimit limit = first->Limit;
    limit.Bahn.Feff6 = 333;
    limit.Bas.Fauto = true;
    first->SetDefLimit(limit);

    TProp prop;
    prop.Bas.Kunde = string64(QStringLiteral("Verkehrsbetrieb"));
    first->SetDefProp(prop, QStringLiteral("Bemerkung der Norm"));
    first->SetMeasPoints({QStringLiteral("Tür 1"), QStringLiteral("Tür 2")});

    PRule second = TRule::CreateRule(richtDB);
    second->LoadDefault();
    EXPECT_EQ(second->Limit.Bahn.Feff6, 333);
    EXPECT_TRUE(second->Limit.Bas.Fauto);
    EXPECT_EQ(second->Limit.Bahn.Feff5, 250); // not stored: the shipped default
    EXPECT_EQ(second->Prop.Bas.Kunde.ToString(), QStringLiteral("Verkehrsbetrieb"));
    EXPECT_TRUE(second->Bemerkung.isEmpty());
    QStringList points;
    second->GetMeasPoints(points);
    EXPECT_EQ(points, (QStringList{QStringLiteral("Tür 1"), QStringLiteral("Tür 2")}));

    TProp mine;
    // GetDefProp fills in the stored Kunde but must leave the caller's Zeitpunkt as it was.
    mine.Bas.Zeitpunkt = 45000.25;
    QString remark;
    second->GetDefProp(mine, remark);
    EXPECT_EQ(mine.Bas.Zeitpunkt, 45000.25);
    EXPECT_EQ(mine.Bas.Kunde.ToString(), QStringLiteral("Verkehrsbetrieb"));
    EXPECT_EQ(remark, QStringLiteral("Bemerkung der Norm"));

    PRule bahn = TRule::CreateRule(richtBahn); // another key
    bahn->LoadDefault();
    EXPECT_TRUE(bahn->Prop.Bas.Kunde.ToString().isEmpty());
    TLimit bahnLimit;
    bahn->GetDefLimit(bahnLimit);
    EXPECT_EQ(bahnLimit.Bahn.Fpeak, 300);
    EXPECT_TRUE(first->EqualLimit(second->Limit) == false);
    EXPECT_TRUE(second->EqualLimit(limit));
    EXPECT_TRUE(second->EqualProp(second->Prop));
}

TEST(RuleCopy, ChangingFromBusToBusDirectiveKeepsTheMeasurement)
{
    PRule rule = TRule::CreateRule(richtKom);
    rule->LoadDefault();
    rule->Bemerkung = QStringLiteral("Test");
    rule->Prop.Bas.Objekt = string64(QStringLiteral("Bus 7"));
    rule->Prop.Kom.Pruefart = 1;
    rule->SetMeasKind(1);
    rule->Sen[0].Info.Present = true;
    rule->Limit.Kom.FpeakH = 999;
    // A second holder of the old rule. CreateRuleCopy puts a new object into rule, which leaves
    // keep as the only holder, with a count of 1.
    PRule keep = rule;
    TRule::CreateRuleCopy(rule, richtKomX);
    EXPECT_EQ(rule->Richtlinie(), richtKomX);
    EXPECT_EQ(rule->Bemerkung, QStringLiteral("Test"));
    EXPECT_EQ(rule->Prop.Bas.Objekt.ToString(), QStringLiteral("Bus 7"));
    EXPECT_TRUE(rule->Sen[0].Info.Present);
    // What depends on the directive starts afresh: the edited 999 gives way to 300, and test type
    // and kind return to 0. Remark, object and box records belong to the measurement and are
    // carried over.
    EXPECT_EQ(rule->Limit.Kom.FpeakH, 300);
    EXPECT_EQ(rule->Prop.Kom.Pruefart, 0);
    EXPECT_EQ(rule->MeasKind(), 0);
    EXPECT_EQ(keep.use_count(), 1);

    PRule door = TRule::CreateRule(richtTutX);
    door->Prop.Tut.Antrieb = string64(QStringLiteral("Motor"));
    // Kind 3 is valid for TutX with its four points; TutH ends at index 2, so the copy cuts it.
    door->SetMeasKind(3);
    TRule::CreateRuleCopy(door, richtTutH);
    EXPECT_EQ(door->Prop.Tut.Antrieb.ToString(), QStringLiteral("Motor"));
    EXPECT_EQ(door->MeasKind(), 2);
}

TEST(RuleBehaviour, TestTypesTextsAndAxes)
{
    PRule kom = TRule::CreateRule(richtKom);
    kom->SetTestType(ttIntermediate);
    EXPECT_EQ(kom->Prop.Kom.Pruefart, 1);
    EXPECT_EQ(kom->GetTestType(), ttIntermediate);
    kom->SetTestType(ttGeneral);
    EXPECT_EQ(kom->GetTestType(), ttGeneral);
    EXPECT_EQ(TRule::CreateRule(richtKomX)->GetTestType(), 0);

    PRule rule = TRule::CreateRule(richtKein);
    EXPECT_TRUE(rule->Fehlermeldung().isEmpty());
    rule->Res[0].CalVal = false;
    EXPECT_EQ(rule->Fehlermeldung(),
              QStringLiteral("Messung(en) mit zu alter oder ungültiger Kalibrierung."));
    // No row was evaluated, so this check turns the rule bad and reports missing results. A later
    // Validate must replace that message.
    rule->ValidateAfterLoad();
    EXPECT_EQ(rule->Valid, fBad);
    EXPECT_EQ(rule->Fehlermeldung(), QStringLiteral("Ergebnisse fehlen"));
    rule->Validate();
    EXPECT_NE(rule->Fehlermeldung(), QStringLiteral("Ergebnisse fehlen"));
    EXPECT_TRUE(rule->HasValPol(5));
    EXPECT_FALSE(rule->HasValPol(6));

    EXPECT_FALSE(rule->IsDefaultMax());
    rule->SetMeasKind(1);
    EXPECT_TRUE(rule->IsDefaultMax());
    PRule tutX = TRule::CreateRule(richtTutX);
    tutX->LoadDefault();
    EXPECT_FALSE(tutX->IsDefaultMax()); // 400 N below the second maximum 600 N
    // Kind 1 is ptGab_GT_500 with a default limit of 1400 N, above the 600 N.
    tutX->SetMeasKind(1);
    EXPECT_TRUE(tutX->IsDefaultMax());
}

TEST(RuleBehaviour, LiftPeakLimitAndSpringRates)
{
    PRule rule = TRule::CreateRule(richtAufz);
    rule->LoadDefault();
    auto &lift = dynamic_cast<TRuleAufz &>(*rule);
    // The force at which the spring holds the limit energy, sqrt(2 * E * k): 10 J and 25000 N/m
    // give sqrt(500000) = 707.1 N.
    EXPECT_NEAR(lift.FpeakLimit(), 707.1, 0.05);
    rule->Sen[0].Ergebnis.Stiffness = 16; // 1 N/mm
    EXPECT_DOUBLE_EQ(lift.ForceRange(), 1000);
    PRule inch = TRule::CreateRule(richtAuf3);
    // Without a box stiffness the default of the standard counts. 142.7537 * 12 = 1713.044, the
    // spring rate by which the lift evaluation of richtAuf3 divides.
    EXPECT_DOUBLE_EQ(dynamic_cast<TRuleAufz &>(*inch).ForceRange(), 142.75367886831614);
    PRule rail = TRule::CreateRule(richtBaX);
    EXPECT_DOUBLE_EQ(dynamic_cast<TRuleForce &>(*rail).ForceRange(), 10000);
}

TEST(RuleMessages, HandlerFollowsTheSentRule)
{
    PRule held = TRule::CreateRule(richtKein);
    int updates = 0;
    {
        TRuleMessageHandler handler(&held, [&updates] { ++updates; });
        TRuleMessage::SendMessage(nullptr, held);
        EXPECT_EQ(held.use_count(), 1);
        EXPECT_EQ(updates, 1);

        PRule sent = TRule::CreateRule(richtDB);
        TRuleMessage::SendMessage(nullptr, sent);
        EXPECT_EQ(held, sent);
        EXPECT_EQ(sent.use_count(), 2);
        EXPECT_EQ(updates, 2);
    }
    // At its end the handler clears held and stops listening, so the next message leaves the
    // counter at 2.
    EXPECT_EQ(held, nullptr);
    TRuleMessage::SendMessage(nullptr, TRule::CreateRule(richtKom));
    EXPECT_EQ(updates, 2);
}

TEST(RuleMessages, ListenerLeavingDuringDeliveryGetsNoMore)
{
    int first = 0;
    int second = 0;
    int secondId = 0;
    // Takes secondId by reference, as its value is known only after the second Subscribe.
    // SendMessage must check before each call that the listener is still subscribed; walking a
    // list copied at the start would still reach the second one.
    const int firstId = TRuleMessage::Subscribe([&](const void *, const PRule &) {
        ++first;
        TRuleMessage::Unsubscribe(secondId);
    });
    secondId = TRuleMessage::Subscribe([&](const void *, const PRule &) { ++second; });
    TRuleMessage::SendMessage(nullptr, TRule::CreateRule(richtKein));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    TRuleMessage::Unsubscribe(firstId);
}
