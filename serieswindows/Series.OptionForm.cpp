/*
 * Shows the series options as check boxes on three tabs and passes them to and from the option
 * link. Showing the dialog reads the link's options into the boxes, and accepting it writes a set
 * built from the boxes back. In between, a click changes the boxes alone, so any other way of
 * closing leaves the link's options as they were.
 */
#include "serieswindows/Series.OptionForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QCheckBox *AddCheckBox(QWidget *page, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(QString::fromLatin1(name));
    page->layout()->addWidget(box);
    return box;
}

// The layout is created here because AddCheckBox adds its box through page->layout() and needs one
// to be there.
QWidget *AddPage(QTabWidget *tabs, const QString &caption)
{
    auto *page = new QWidget(tabs);
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    tabs->addTab(page, caption);
    return page;
}
} // namespace

TFormReiheOpt::TFormReiheOpt(QWidget *parent, TLink link) : TFormOC(parent), FLink(std::move(link))
{
    setObjectName(QStringLiteral("FormReiheOpt"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(true);
    auto *tabs = new QTabWidget(ClientArea());
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(tabs);
    QWidget *sync = AddPage(tabs, QStringLiteral("Abgleich"));
    FCheckBoxRule =
        AddCheckBox(sync, "CheckBoxRule", QStringLiteral("Abgleich bei Richtlinien-Konflikt zulassen"));
    FCheckBoxLimit =
        AddCheckBox(sync, "CheckBoxLimit", QStringLiteral("Abgleich bei Grenzwert-Konflikt zulassen"));
    FCheckBoxMove =
        AddCheckBox(sync, "CheckBoxMove", QStringLiteral("Dateien in das Objekt-Verzeichnis verschieben"));
    QWidget *queries = AddPage(tabs, QStringLiteral("Abfragen"));
    FCheckBoxSaveConfirm =
        AddCheckBox(queries, "CheckBoxSaveConfirm", QStringLiteral("Abfrage für ungesicherte Änderungen"));
    FCheckBoxConfProp =
        AddCheckBox(queries, "CheckBoxConfProp", QStringLiteral("Abfrage bei geänderten Eigenschaften"));
    QWidget *report = AddPage(tabs, QStringLiteral("Report"));
    FCheckBoxChart = AddCheckBox(report, "CheckBoxChart", QStringLiteral("Diagramm für Einzelmessungen"));
    FCheckBoxAverage =
        AddCheckBox(report, "CheckBoxAverage", QStringLiteral("Mittelwert über Messreihe bilden"));
    connect(FCheckBoxRule, &QCheckBox::toggled, this, &TFormReiheOpt::RuleToggled);
    // Whether to ask about changed properties only matters while unsaved changes are asked about at all.
    connect(FCheckBoxSaveConfirm, &QCheckBox::toggled, FCheckBoxConfProp, &QWidget::setEnabled);
    resize(360, 220);
}

// Searches by object name, the second argument of AddCheckBox; an unknown name gives nullptr.
QCheckBox *TFormReiheOpt::CheckBox(const QString &name) const
{
    return findChild<QCheckBox *>(name);
}

void TFormReiheOpt::RuleToggled(bool checked)
{
    // A standard conflict allowed takes a limit conflict with it.
    if (checked)
        FCheckBoxLimit->setChecked(true);
    // While the rule box is checked the limit box is greyed and cannot be cleared. Unchecking the
    // rule frees it again but leaves it checked.
    FCheckBoxLimit->setEnabled(!checked);
}

// The confirmation and chart options are stored negated: an unchecked chart box puts roNoChart
// into the set, a checked one leaves it out. Greyed boxes count by their check mark too, so a
// limit box held by the rule still yields roNoLimitError.
TROptions TFormReiheOpt::Options() const
{
    TROptions options;
    const auto set = [&options](TROption option, bool value) {
        if (value)
            options.include(option);
    };
    set(roNoRuleError, FCheckBoxRule->isChecked());
    set(roNoLimitError, FCheckBoxLimit->isChecked());
    set(roMoveObjDir, FCheckBoxMove->isChecked());
    set(roNoConfirm, !FCheckBoxSaveConfirm->isChecked());
    set(roNoConfProp, !FCheckBoxConfProp->isChecked());
    set(roNoChart, !FCheckBoxChart->isChecked());
    set(roAverage, FCheckBoxAverage->isChecked());
    return options;
}

void TFormReiheOpt::ShowOptions(TROptions options)
{
    FCheckBoxLimit->setChecked(options.contains(roNoLimitError));
    FCheckBoxRule->setChecked(options.contains(roNoRuleError));
    // Called directly because toggled is emitted only on a change. If the rule box was already
    // checked and the set holds roNoRuleError without roNoLimitError, the limit box has just been
    // cleared and nothing else would check it again.
    RuleToggled(FCheckBoxRule->isChecked());
    FCheckBoxMove->setChecked(options.contains(roMoveObjDir));
    FCheckBoxSaveConfirm->setChecked(!options.contains(roNoConfirm));
    FCheckBoxConfProp->setChecked(!options.contains(roNoConfProp));
    // Set by hand for the same reason: a confirm box that stays unchecked emits nothing to grey
    // this one.
    FCheckBoxConfProp->setEnabled(FCheckBoxSaveConfirm->isChecked());
    FCheckBoxChart->setChecked(!options.contains(roNoChart));
    FCheckBoxAverage->setChecked(options.contains(roAverage));
}

void TFormReiheOpt::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Midlight));
    const IOptionLink *link = Link();
    // Without a link the empty set is shown, which checks the negated options' boxes and clears
    // the others.
    ShowOptions(link ? link->GetOptions() : TROptions());
    const QWidget *over = QApplication::activeWindow();
    if (over && over != this)
        move(over->frameGeometry().center() - rect().center());
    TFormOC::showEvent(event);
}

void TFormReiheOpt::done(int result)
{
    if (IOptionLink *link = Link(); result == Accepted && link)
        link->SetOptions(Options());
    TFormOC::done(result);
}

// Asks the function at each use instead of keeping a pointer, so callers must expect nullptr every
// time; an empty function gives it as well.
IOptionLink *TFormReiheOpt::Link() const
{
    return FLink ? FLink() : nullptr;
}
