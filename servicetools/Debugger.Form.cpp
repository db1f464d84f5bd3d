/*
 * Builds a tabbed window through which a technician reads and drives the main box: memory dumps,
 * event and cycle times, battery, commands, a compression test, a spline check, a multiplication
 * check and two lists. The constructor builds the pages, and with them the actions that
 * SetBoxActions later enables or disables as the box comes and goes. A click runs its action
 * inside Guarded, which starts a request at the debug model; the reply comes back through a
 * callback that fills the page's controls. Failures end in ShowStatus or ShowError, which also
 * reset the marks of work under way: FProcName, FTestStep and FMultAsking. The compression test is
 * a chain of steps in which Done, called when a transfer has finished, starts the next one.
 */
#include "servicetools/Debugger.Form.h"

#include "app/limits/Rule.Ctrls.h"
#include "app/options/Unit_Options.h"
#include "box/drivers/Sensor.Spline.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Service.h"
#include "foundation/base/Global.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/TimeLogging.h"
#include "foundation/registry/Registry.h"
#include "servicetools/Debugger.Mult.h"
#include "ui/controls/Edits.h"
#include "ui/controls/HexDump.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {
// The German source text doubles as the fallback: QCoreApplication::translate returns it unchanged
// when no translation is installed. The context name has to stay the same as in the translation
// files, or the lookups miss.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Form", text);
}

// Used by both ReadRegistry and StoreDownloadFile, so the path one writes is the path the other
// finds at the next start.
const QString DebugKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Debug");

// Milliseconds per tick of the firmware's clock.
constexpr double MsPerTick = 0.001627604167;
// The longest dump the page reads in one go.
constexpr int MaxDump = 1024;
// Coefficients of the box and the program differing by at most this still agree.
constexpr int SplineTolerance = 2;

// Cream marks a neutral result: a process finished without a time, or a spline that agrees. Lime
// marks a process for which the box has also returned its execution time. Errors are painted red
// with white text.
const QColor Cream(0xFF, 0xFB, 0xF0);
const QColor Lime(0x00, 0xFF, 0x00);

// The digits are a minimum width, not a limit: Hex(10, 4) gives "000A", while Hex(0x1A2, 2) gives
// "1A2". Callers that want lower case convert the result before they put "0x" in front.
QString Hex(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QLineEdit *ReadOnlyEdit(QWidget *owner, const char *name, const QString &hint = {})
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setToolTip(hint);
    return edit;
}

// A number edit whose caption stands in the page's layout, not on its own label.
template <class E>
E *NumberEdit(QWidget *owner, const char *name)
{
    auto *edit = new E(owner);
    edit->setObjectName(QLatin1String(name));
    edit->SetLabelVisible(false);
    edit->setMaximumWidth(120);
    return edit;
}

QComboBox *Combo(QWidget *owner, const char *name, const QStringList &items, const QString &hint = {})
{
    auto *combo = new QComboBox(owner);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setToolTip(hint);
    return combo;
}

// A control with its caption in the next row of a two-column grid.
void AddRow(QGridLayout &grid, const QString &caption, QWidget *control, int column = 0)
{
    // A fresh QGridLayout already counts one row, so the first caption goes into row 1 and row 0
    // stays free. The pages rely on this when they place buttons and check boxes by fixed row
    // numbers beside these rows.
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(caption, control->parentWidget()), row, column);
    grid.addWidget(control, row, column + 1);
}

void Paint(QLineEdit &edit, const QColor &background, const QColor &text)
{
    // Starting from the edit's own palette keeps its other colour roles; only background and text
    // change. The colours stay until the next call, so code that shows a new result has to paint
    // again.
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    edit.setPalette(palette);
}

// The position in the table is the event's number, so the order must not change. Numbers past the
// table are shown as they are: 2 gives "TimerTick", 12 gives "12".
QString WhatName(TWhat what)
{
    static const char *const names[] = {"Nothing",   "Measure", "TimerTick",    "Keyboard", "Serial",
                                        "Broadcast", "Command", "Notification", "Error",    "Test"};
    return what < std::size(names) ? QString::fromLatin1(names[what]) : QString::number(what);
}

// Takes the upper four bits of an event's message byte, as EventTimeTexts passes them: message
// 0x42 has recipient 4, "Memory". Numbers from 8 on appear as digits.
QString RecipientName(int recipient)
{
    static const char *const names[] = {"All",    "Post",   "App",     "App2",
                                        "Memory", "SysPar", "Measure", "Serial"};
    return recipient < int(std::size(names)) ? QString::fromLatin1(names[recipient])
                                             : QString::number(recipient);
}

// Hands the table back through the last parameter so that the caller holds it while it uses the
// symbol, and can look up further names in the same table, as SplineReadExecute does. The result
// is null when the name is not found, which callers have to check.
const TSymbol *McuSymbol(TSymbols &symbols, const char *name, TSymbolTablePtr &table)
{
    table = symbols.Table();
    return table->FindByName(QString::fromLatin1(name), devMCU);
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

TFormDebug::TFormDebug(QWidget *owner, const TOptions &options, TSymbols &symbols)
    : TFormSensor(owner), FOptions(options), FSymbols(symbols)
{
    setObjectName(QStringLiteral("FormDebug"));
    setWindowTitle(Tr("Debug"));
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));
    FDumpPage = BuildDumpPage();
    FPages->addTab(FDumpPage, Tr("Speicherauszug"));
    FPages->addTab(BuildTimesPage(), Tr("Zeiten"));
    // The index is fixed: this is the second tab. A page inserted before it would take over the
    // tooltip, whereas the contents page below avoids this by asking for the last index right
    // after it was added.
    FPages->setTabToolTip(1, Tr("Bearbeitungszeiten für Ereignisse"));
    FPages->addTab(BuildCyclePage(), Tr("Messzyklus"));
    FPages->addTab(BuildDownloadPage(), Tr("Download"));
    FPages->addTab(BuildSplinePage(), Tr("Spline"));
    FBatteryPage = BuildBatteryPage();
    FPages->addTab(FBatteryPage, Tr("Akku"));
    FPages->addTab(BuildServicePage(), Tr("Service"));
    FProcPage = BuildProcPage();
    FPages->addTab(FProcPage, Tr("Aktionen"));
    FPages->addTab(BuildMultPage(), Tr("Multiplizieren"));
    FPages->addTab(BuildBelegPage(), Tr("Belegung"));
    FPages->addTab(BuildTocPage(), Tr("TOC"));
    FPages->setTabToolTip(FPages->count() - 1, Tr("Inhaltsverzeichnis der Messungen"));
    FPages->setCurrentWidget(FDumpPage);
    Body().addWidget(FPages, 1);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setToolTip(Tr("Fortschritt"));
    FProgressBar->setTextVisible(false);
    FProgressBar->hide();
    Body().addWidget(FProgressBar);
    SetReadOnlyColor(this, palette().color(QPalette::Window));
    // Has to come after the pages, because the actions it switches are created there. With false
    // the model is not asked for its capabilities, so this call does not depend on one.
    SetBoxActions(false);
    // Needs the download page's file edit, so it also has to follow the building of the pages.
    ReadRegistry();
    resize(860, 520);
}

// ShowSpline creates FSpline before it installs the measuring callback, so a set FSpline covers
// each case in which the callback may be in place. The callback goes first and the model second,
// while the controls still exist.
TFormDebug::~TFormDebug()
{
    // The live comparison must not outlive the window it writes to.
    if (FSpline)
        TSensorServer::Current().Sensor(snMain).SetOnMeasure({});
    // The model's last updates still reach this window's controls: it stops while they are there.
    if (FModel)
        FModel->Close();
}

std::shared_ptr<TSensorModel> TFormDebug::CreateModel()
{
    return TSensorModel::Make<TDebugModel>(*this, FSymbols);
}

// The handler is wrapped in Guarded, so an exception from one of the Execute methods is shown to
// the user and does not travel through Qt's signal delivery. Handlers can therefore simply throw.
// The window is the action's parent and deletes it.
QAction *TFormDebug::NewAction(const char *name, const QString &caption, const QString &hint,
                               std::function<void()> handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { Guarded(handler); });
    return action;
}

// Text, tooltip and enabled state flow from the action to the button, and a click flows back as a
// trigger. The checked state is not shared: the actions are not checkable, and handlers read the
// check box itself, which Qt has already toggled when clicked is sent. Setting a check box from
// code sends no clicked, so showing a value read from the box does not send a command.
void TFormDebug::Bind(QAbstractButton *button, QAction *action)
{
    const auto follow = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    // The changed signal only reports later changes, so the button takes over the present state
    // once here.
    follow();
    connect(action, &QAction::changed, button, follow);
    connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

// Covers only what runs before work returns. A reply callback that the model calls later is
// outside this try block.
void TFormDebug::Guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        ShowError(std::current_exception());
    }
}

QWidget *TFormDebug::BuildDumpPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DumpPage"));
    auto *bar = new QHBoxLayout;
    // The order matters: DumpExecute converts the selected index straight to TSeDevice and also
    // uses it to pick the number of address digits.
    FDumpDevice =
        Combo(page, "DumpDevice", {QStringLiteral("MCU"), QStringLiteral("RAM"), QStringLiteral("ROM")});
    FDumpAddr = NumberEdit<THexEdit>(page, "DumpAddr");
    FDumpAddr->SetDigits(4);
    FDumpLen = NumberEdit<TNumEdit>(page, "DumpLen");
    FDumpLen->SetValue(128);
    FActionDump =
        NewAction("ActionDump", Tr("Lesen"), Tr("Speicherauszug aktualisieren"), [this] { DumpExecute(); });
    auto *dumpNow = new QPushButton(page);
    dumpNow->setObjectName(QStringLiteral("DumpNow"));
    Bind(dumpNow, FActionDump);
    bar->addWidget(new QLabel(Tr("Einheit"), page));
    bar->addWidget(FDumpDevice);
    bar->addWidget(new QLabel(Tr("Adresse"), page));
    bar->addWidget(FDumpAddr);
    bar->addWidget(new QLabel(Tr("Länge"), page));
    bar->addWidget(FDumpLen);
    bar->addWidget(dumpNow);
    bar->addStretch(1);
    auto *panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("DumpPanel"));
    FHexDump = new THexDump(panel);
    FHexDump->setObjectName(QStringLiteral("HexDump"));
    FHexDump->setFont(QFont(QStringLiteral("FixedSys")));
    FHexDump->SetBorder(THexDump::bsNone);
    FHexDump->SetAddressColor(QColor(0, 0, 0xFF));
    FHexDump->SetAnsiCharColor(QColor(0x80, 0, 0));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(FHexDump);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(panel, 1);
    return page;
}

QWidget *TFormDebug::BuildTimesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Times"));
    FActionTimesEn = NewAction("ActionTimesEn", Tr("Erfassen"), Tr("Zeiterfassung aktivieren"),
                               [this] { TimesEnExecute(); });
    FActionTimesRead =
        NewAction("ActionTimesRead", Tr("Lesen"), Tr("Zeiten auslesen"), [this] { TimesReadExecute(); });
    FActionTimesRes =
        NewAction("ActionTimesRes", Tr("Löschen"), Tr("Zeiten löschen"), [this] { TimesResExecute(); });
    FTimesEn = new QCheckBox(page);
    FTimesEn->setObjectName(QStringLiteral("TimesEn"));
    Bind(FTimesEn, FActionTimesEn);
    // The index is sent to the box as the mode byte: 0 for normal, 1 for grouped.
    FTimesMode = Combo(page, "TimesMode", {Tr("normal"), Tr("gruppiert")});
    auto *read = new QPushButton(page);
    read->setObjectName(QStringLiteral("TimesRead"));
    Bind(read, FActionTimesRead);
    auto *reset = new QPushButton(page);
    reset->setObjectName(QStringLiteral("TimesReset"));
    Bind(reset, FActionTimesRes);
    auto *log = new QTreeWidget(page);
    log->setObjectName(QStringLiteral("TimesLog"));
    log->setHeaderLabels({Tr("Zeit / ms"), Tr("Ereignis"), Tr("Empfänger"), Tr("Info")});
    log->setRootIsDecorated(false);
    FTimesLog = log;
    auto *bar = new QHBoxLayout;
    bar->addWidget(FTimesEn);
    bar->addWidget(new QLabel(Tr("Modus"), page));
    bar->addWidget(FTimesMode);
    bar->addWidget(read);
    bar->addWidget(reset);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(log, 1);
    return page;
}

QWidget *TFormDebug::BuildCyclePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("CyclePage"));
    FActionCycleEn = NewAction("ActionCycleEn", Tr("Erfassung"), QString(), [this] { CycleEnExecute(); });
    FActionCycle = NewAction("ActionCycle", Tr("Lesen"), QString(), [this] { CycleExecute(); });
    FActionCycleRes = NewAction("ActionCycleRes", Tr("Rücksetzen"), QString(), [this] { CycleResExecute(); });
    FCycleEnable = new QCheckBox(page);
    FCycleEnable->setObjectName(QStringLiteral("CycleEnable"));
    Bind(FCycleEnable, FActionCycleEn);
    auto *grid = new QGridLayout;
    // Fills row 0, so the captions added by AddRow start in row 1 and the two buttons placed in
    // rows 1 and 2 stand beside minimum and maximum.
    grid->addWidget(FCycleEnable, 0, 0, 1, 2);
    FCycleMin = ReadOnlyEdit(page, "CycleMin");
    FCycleMax = ReadOnlyEdit(page, "CycleMax");
    FCycleMid = ReadOnlyEdit(page, "CycleMid");
    FCycleCount = ReadOnlyEdit(page, "CycleCount");
    FCycleStab = ReadOnlyEdit(page, "CycleStab", Tr("Stabilisierung der Versorgung"));
    AddRow(*grid, Tr("Minimum"), FCycleMin);
    AddRow(*grid, Tr("Maximum"), FCycleMax);
    AddRow(*grid, Tr("Mittel"), FCycleMid);
    AddRow(*grid, Tr("Anzahl"), FCycleCount);
    AddRow(*grid, Tr("Stabilisierung"), FCycleStab);
    auto *now = new QPushButton(page);
    now->setObjectName(QStringLiteral("CycleNow"));
    Bind(now, FActionCycle);
    auto *res = new QPushButton(page);
    res->setObjectName(QStringLiteral("CycleRes"));
    Bind(res, FActionCycleRes);
    grid->addWidget(now, 1, 2);
    grid->addWidget(res, 2, 2);
    grid->setColumnStretch(3, 1);
    // The stretch goes to the row after the last used one. It takes up the spare height and keeps
    // the rows together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    page->setLayout(grid);
    return page;
}

QWidget *TFormDebug::BuildDownloadPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DnLdPage"));
    FDnldFile = new QLineEdit(page);
    FDnldFile->setObjectName(QStringLiteral("DnldFile"));
    FActionDnldOpen = NewAction("ActionDnldOpen", QStringLiteral("..."), Tr("Messdaten öffnen"),
                                [this] { DnldOpenExecute(); });
    FActionDnldNow = NewAction("ActionDnldNow", Tr("Download"), Tr("Messdaten herunterladen"),
                               [this] { DnldNowExecute(); });
    FActionDnldTest = NewAction("ActionDnldTest", Tr("Unit-Test"), Tr("Test-Routine für Komprimierung"),
                                [this] { DnldTestExecute(); });
    auto *open = new QPushButton(page);
    open->setObjectName(QStringLiteral("DnldOpen"));
    Bind(open, FActionDnldOpen);
    auto *now = new QPushButton(page);
    now->setObjectName(QStringLiteral("DnldNow"));
    Bind(now, FActionDnldNow);
    auto *test = new QPushButton(page);
    test->setObjectName(QStringLiteral("DnldTest"));
    Bind(test, FActionDnldTest);
    FDnldMemo = new QPlainTextEdit(page);
    FDnldMemo->setObjectName(QStringLiteral("DnldMemo"));
    FDnldMemo->setReadOnly(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(Tr("Messdaten"), page));
    bar->addWidget(FDnldFile, 1);
    bar->addWidget(open);
    bar->addWidget(now);
    bar->addWidget(test);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(FDnldMemo, 1);
    return page;
}

QWidget *TFormDebug::BuildSplinePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("SplinePage"));
    FActionSplineRead = NewAction("ActionSplineRead", Tr("Lesen"),
                                  Tr("Stützstellen und Koeffizient von Box holen. Koeffizienten berechnen"),
                                  [this] { SplineReadExecute(); });
    auto *read = new QPushButton(page);
    read->setObjectName(QStringLiteral("SplineRead"));
    Bind(read, FActionSplineRead);
    // Columns 0 and 1 hold the points, 2 to 5 the box's coefficients and 6 to 9 those calculated
    // here. ShowSpline writes to these fixed positions, so header and filling must change
    // together.
    FSplineGrid = new QTableWidget(0, 10, page);
    FSplineGrid->setObjectName(QStringLiteral("SplineGrid"));
    FSplineGrid->setHorizontalHeaderLabels(
        {"X", "Y", "a[i]", "b[i]", "c[i]", "d[i]", "A[i]", "B[i]", "C[i]", "D[i]"});
    FSplineGrid->verticalHeader()->hide();
    // Ten columns share the grid's width.
    FSplineGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FSplineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FSplineResult = ReadOnlyEdit(page, "SplineResult", Tr("Fehlermeldung"));
    FSplineSoll = ReadOnlyEdit(page, "SplineSoll");
    FSplineIst = ReadOnlyEdit(page, "SplineIst");
    FSplineTara = ReadOnlyEdit(page, "SplineTara");
    FSplineDiff = ReadOnlyEdit(page, "SplineDiff");
    auto *values = new QGridLayout;
    AddRow(*values, Tr("Ergebnis"), FSplineResult);
    AddRow(*values, Tr("Sollwert"), FSplineSoll);
    AddRow(*values, Tr("Istwert"), FSplineIst);
    AddRow(*values, Tr("Tara"), FSplineTara);
    AddRow(*values, Tr("Differenz"), FSplineDiff);
    // Uses row 0, which AddRow left empty; the notes below start in row 1 and span four rows
    // beside the values.
    values->addWidget(read, 0, 2, Qt::AlignLeft);
    FSplineResult->setMinimumWidth(260);
    auto *notes =
        new QLabel(Tr("Zur Anzeige von interpolierten Werten, muss eine Dauermessung gestartet werden") +
                       QLatin1Char('\n') + Tr("X, Y sind Stützpunkte von der Box") + QLatin1Char('\n') +
                       Tr("a[i]..d[i] von der Box berchnete Koeffizienten") + QLatin1Char('\n') +
                       Tr("A[i]..D[i] vom Morvellant berechnete Koeffiziente"),
                   page);
    notes->setWordWrap(true);
    values->addWidget(notes, 1, 2, 4, 1);
    values->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(FSplineGrid, 1);
    layout->addLayout(values);
    return page;
}

QWidget *TFormDebug::BuildBatteryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("BatteryPage"));
    FActionBatEnable =
        NewAction("ActionBatEnable", Tr("Erfassung"), QString(), [this] { BatEnableExecute(); });
    // The check box is created further down. That works because the lambda reads the member only
    // when the action is triggered, by which time the page is complete.
    FActionBatDrainOn = NewAction("ActionBatDrainOn", Tr("Last einschalten"), QString(),
                                  [this] { DebugModel().SetDmsLoad(FBatDrain->isChecked()); });
    // The caption says "switch off", so the state is inverted: a ticked box sends false, meaning
    // no charging.
    FActionBatChargeOff = NewAction("ActionBatChargeOff", Tr("Ladung abschalten"), QString(),
                                    [this] { DebugModel().SetBatteryCharge(!FBatCharge->isChecked()); });
    FActionBattery = NewAction("ActionBattery", Tr("Messung"), QString(), [this] { DebugModel().Battery(); });
    auto *grid = new QGridLayout;
    FBatLoad = ReadOnlyEdit(page, "BatLoad");
    FBatLoad0 = ReadOnlyEdit(page, "BatLoad0");
    FBatLoadC = ReadOnlyEdit(page, "BatLoadC");
    // The entries stand in the order of the box's state numbers 0 to 2, because PollBattery
    // selects them by that number. The combo box is disabled as it only displays.
    FBatState = Combo(page, "BatState", {Tr("ohne Akku"), Tr("Laden"), Tr("Entladen")});
    FBatState->setEnabled(false);
    AddRow(*grid, Tr("Ladung (mit Last)"), FBatLoad);
    AddRow(*grid, Tr("Ladung (ohne Last)"), FBatLoad0);
    AddRow(*grid, Tr("Ladung (aktuel)"), FBatLoadC);
    AddRow(*grid, Tr("Ladezustand"), FBatState);
    FBatEnable = new QCheckBox(page);
    FBatEnable->setObjectName(QStringLiteral("BatEnable"));
    Bind(FBatEnable, FActionBatEnable);
    FBatDrain = new QCheckBox(page);
    FBatDrain->setObjectName(QStringLiteral("BatDrain"));
    Bind(FBatDrain, FActionBatDrainOn);
    FBatCharge = new QCheckBox(page);
    FBatCharge->setObjectName(QStringLiteral("BatCharge"));
    Bind(FBatCharge, FActionBatChargeOff);
    auto *battery = new QPushButton(page);
    battery->setObjectName(QStringLiteral("BatBattery"));
    Bind(battery, FActionBattery);
    grid->addWidget(FBatEnable, 0, 2);
    grid->addWidget(FBatDrain, 1, 2);
    grid->addWidget(FBatCharge, 2, 2);
    grid->addWidget(battery, 3, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(grid->rowCount(), 1);
    page->setLayout(grid);
    // Brings the three battery actions in line with the unticked check box. It reads FBatEnable
    // and the actions, so it has to come after both were created.
    BatEnableExecute();
    return page;
}

QWidget *TFormDebug::BuildServicePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ServicePage"));
    auto *layout = new QVBoxLayout(page);
    FServStatus = new QCheckBox(Tr("Keine Statusabfrage"), page);
    FServStatus->setObjectName(QStringLiteral("ServStatus"));
    // Goes to the sensor server directly and not to the model: this concerns the program's own
    // polling of the main box, not a flag kept in the box.
    connect(FServStatus, &QCheckBox::clicked, this,
            [](bool checked) { TSensorServer::Current().SetNoTicker(snMain, checked); });
    layout->addWidget(FServStatus);
    // The value 8 is the firmware's and never set from here.
    const struct
    {
        const char *Name;
        QString Caption;
        int Value;
    } flags[] = {
        {"ServTicker", Tr("Kein Ticker-Ereignis"), 1},
        {"ServTimeout", Tr("Kein System-Timeout"), 4},
        {"ServWatchdog", Tr("kein Watchdog"), 2},
        {"ServError", Tr("Keine Fehlerabschaltung"), 16},
        {"ServMeasure", Tr("Kein Mess-Timeout"), 32},
        {"ServOverflow", Tr("Kein Mess-Überlauf"), 64},
        {"ServSerial", Tr("Kein Timeout bei Serieller"), 128},
    };
    for (const auto &flag : flags) {
        auto *box = new QCheckBox(flag.Caption, page);
        box->setObjectName(QLatin1String(flag.Name));
        // One click sends the complete set, not just the flag that changed. The values are
        // distinct powers of two, so adding them gives the same as combining bits: ticker (1) and
        // error shutdown (16) ticked send 17. The list is read at the time of the click, when the
        // loop has long entered all check boxes.
        connect(box, &QCheckBox::clicked, this, [this] {
            Guarded([this] {
                int value = 0;
                for (const auto &[check, bit] : FServFlags)
                    value += check->isChecked() ? bit : 0;
                DebugModel().SetServiceFlags(value);
            });
        });
        FServFlags.emplace_back(box, flag.Value);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    return page;
}

QWidget *TFormDebug::BuildProcPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ProcPage"));
    FProcResult = ReadOnlyEdit(page, "ProcResult");
    FProcTime = ReadOnlyEdit(page, "ProcTime");
    auto *grid = new QGridLayout;
    AddRow(*grid, Tr("Ergebnis"), FProcResult);
    AddRow(*grid, Tr("Zeit / ms"), FProcTime);
    // Builds an operation for StartProcess out of a command. The command is captured by value
    // because the operation is stored in the action's handler and runs long after this function
    // has returned.
    const auto command = [this](TAnweisung anweisung) {
        return [this, anweisung](const TSensorModel::TUpdate &update) {
            DebugModel().Command(anweisung, update);
        };
    };
    const auto init = [this](TInit value) {
        return [this, value](const TSensorModel::TUpdate &update) { DebugModel().Init(value, update); };
    };
    const struct
    {
        const char *Name;
        QString Caption, Hint;
        TOperation Operation;
    } processes[] = {
        {"ActionProcReset", Tr("Reset"), Tr("Auf \"Bereit\" setzen"), command(cmReady)},
        {"ActionProcService", Tr("Service"), Tr("In den Service-Mode schalten"), command(cmService)},
        {"ActionProcShutdown", Tr("Abschalten"), Tr("Die Box abschalten"), command(cmShutdown)},
        {"ActionProcRestart", Tr("Neustart"), Tr("Box neu starten"), command(cmRestart)},
        {"ActionProcErase", Tr("Löschen"), Tr("Messspeicher löschen"), command(cmErase)},
        {"ActionProcInitSys", Tr("Init System"), Tr("Initialisiert das Box EEPROM"), init(initSystem)},
        {"ActionProcInitSen", Tr("Init Sensor"), Tr("Iinitialisiert das Sensor-EEPROM"), init(initSensor)},
        {"ActionProcInitMem", Tr("Init Memory"), Tr("Formatiert das SRAM"), init(initMemory)},
        {"ActionProcTest", Tr("Test"), Tr("Test-Funktion ausführen (muss erst implementiert werden)"),
         [this](const TSensorModel::TUpdate &update) { DebugModel().TestCommand(update); }},
        {"ActionProcSpline", Tr("Spline"), Tr("Spline neu berechnen"), command(cmSpline)},
    };
    auto *buttons = new QGridLayout;
    for (const auto &process : processes) {
        // A box that switched itself off cannot tell its execution time.
        const bool askTime = QLatin1String(process.Name) != QLatin1String("ActionProcShutdown");
        QAction *action =
            NewAction(process.Name, process.Caption, process.Hint,
                      [this, operation = process.Operation, askTime, caption = process.Caption] {
                          StartProcess(caption, operation, askTime);
                      });
        FProcActions.push_back(action);
        auto *button = new QPushButton(page);
        // Drops the six letters of "Action", so the button for "ActionProcReset" is named
        // "ProcReset".
        button->setObjectName(QString::fromLatin1(process.Name).mid(6));
        Bind(button, action);
        // Places five buttons in a row: index 7 lands in row 1, column 2. The index is taken after
        // the push_back, hence the minus one.
        const int index = int(FProcActions.size()) - 1;
        buttons->addWidget(button, index / 5, index % 5);
    }
    auto *procPanel = new QGridLayout;
    FProcDevice = Combo(page, "ProcDevice",
                        {QStringLiteral("S-RAM"), QStringLiteral("Int-ROM"), QStringLiteral("Ext-ROM")},
                        Tr("Speichereinheit auf OTR2"));
    // The entries follow the enumeration without gaps from opStandard on. ProcExecute turns the
    // selected index back into the operation by adding it to opStandard, so the list must not be
    // sorted or filtered.
    QStringList operations;
    for (int op = opStandard; op <= opTesten; ++op)
        operations << OpToStr(TOp(op));
    FProcProccess = Combo(page, "ProcProccess", operations);
    // Limited to one byte, because ProcExecute stores the value in a single uint8_t.
    FProcByte = NumberEdit<TNumEdit>(page, "ProcByte");
    FProcByte->SetMinValue(0);
    FProcByte->SetMaxValue(255);
    FActionProc = NewAction("ActionProc", Tr("Ausführen"), QString(), [this] { ProcExecute(); });
    auto *now = new QPushButton(page);
    now->setObjectName(QStringLiteral("ProcNow"));
    Bind(now, FActionProc);
    AddRow(*procPanel, Tr("Einheit"), FProcDevice);
    AddRow(*procPanel, Tr("Prozess"), FProcProccess);
    AddRow(*procPanel, Tr("Byte"), FProcByte);
    procPanel->addWidget(now, procPanel->rowCount(), 1);
    procPanel->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addLayout(procPanel);
    layout->addStretch(1);
    return page;
}

QWidget *TFormDebug::BuildMultPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("MultPage"));
    auto *grid = new QGridLayout(page);
    const auto hexEdit = [page](const char *name, int digits) {
        auto *edit = NumberEdit<THexEdit>(page, name);
        edit->SetDigits(digits);
        return edit;
    };
    const auto numEdit = [page](const char *name) { return NumberEdit<TNumEdit>(page, name); };
    FMultEdit1 = numEdit("MultEdit1");
    FMultEdit1Hex = hexEdit("MultEdit1Hex", 8);
    FMultEdit2 = numEdit("MultEdit2");
    // Factor 2 is 16 bits wide, since AskMult passes it in the address's 16-bit length field. The
    // hexadecimal edit has four digits to match.
    FMultEdit2->SetMinValue(0);
    FMultEdit2->SetMaxValue(0xFFFF);
    FMultEdit2Hex = hexEdit("MultEdit2Hex", 4);
    QStringList names;
    // The combo index is used directly as an index into MultFunctions(), so the names must keep
    // that order.
    for (const TMultFunction &function : MultFunctions())
        names << function.Name;
    FMultFunct = Combo(page, "MultFunct", names);
    FMultResult = ReadOnlyEdit(page, "MultResult");
    FMultResHex = ReadOnlyEdit(page, "MultResHex");
    FMultOutput = ReadOnlyEdit(page, "MultOutput");
    FMultOutHex = ReadOnlyEdit(page, "MultOutHex");
    FMultError = ReadOnlyEdit(page, "MultError");
    FMultErrHex = ReadOnlyEdit(page, "MultErrHex");
    grid->addWidget(new QLabel(Tr("in Hex"), page), 0, 2);
    const struct
    {
        QString Caption;
        QWidget *Decimal, *Hexadecimal;
    } rows[] = {
        {Tr("Faktor 1"), FMultEdit1, FMultEdit1Hex}, {Tr("Faktor 2"), FMultEdit2, FMultEdit2Hex},
        {Tr("Multiplikation"), FMultFunct, nullptr}, {Tr("Ergebnis"), FMultResult, FMultResHex},
        {Tr("Ausgabe"), FMultOutput, FMultOutHex},   {Tr("Fehler"), FMultError, FMultErrHex},
    };
    int row = 1;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(r.Caption, page), row, 0);
        grid->addWidget(r.Decimal, row, 1);
        if (r.Hexadecimal)
            grid->addWidget(r.Hexadecimal, row, 2);
        ++row;
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    // Each factor's edits mirror each other (the edit's own value is read after it took the text); any
    // change asks the box again.
    const auto mirror = [this](TNumericEdit *from, TNumericEdit *to) {
        connect(from, &QLineEdit::textChanged, this, [this, from, to] {
            if (FMultSync)
                return;
            // Setting the partner's value makes it send textChanged as well. The flag makes that
            // second call return at once, so the two edits do not bounce the change back and
            // forth, and MultChanged runs once for each input.
            FMultSync = true;
            to->SetValue(from->Value());
            FMultSync = false;
            Guarded([this] { MultChanged(); });
        });
    };
    mirror(FMultEdit1, FMultEdit1Hex);
    mirror(FMultEdit1Hex, FMultEdit1);
    mirror(FMultEdit2, FMultEdit2Hex);
    mirror(FMultEdit2Hex, FMultEdit2);
    // Connected only after the names were added and the result edits created, so filling the combo
    // box does not start a calculation on a half-built page.
    connect(FMultFunct, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { MultChanged(); }); });
    return page;
}

QWidget *TFormDebug::BuildBelegPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("BelegPage"));
    FListViewBeleg = new QTreeView(page);
    FListViewBeleg->setObjectName(QStringLiteral("ListViewBeleg"));
    FActionBeleg =
        NewAction("ActionBeleg", Tr("Laden"), Tr("Speicher-Belegung laden"), [this] { BelegExecute(); });
    auto *load = new QPushButton(page);
    load->setObjectName(QStringLiteral("BelegLoad"));
    Bind(load, FActionBeleg);
    auto *bar = new QHBoxLayout;
    bar->addWidget(load);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(FListViewBeleg, 1);
    layout->addLayout(bar);
    return page;
}

QWidget *TFormDebug::BuildTocPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TocPage"));
    FListViewToc = new QTreeView(page);
    FListViewToc->setObjectName(QStringLiteral("ListViewToc"));
    FActionTocLoad =
        NewAction("ActionTocLoad", Tr("Laden"), Tr("Inhaltsverzeichnis laden"), [this] { TocLoadExecute(); });
    FActionTocSave = NewAction("ActionTocSave", Tr("Speichern"), Tr("Inhaltsverzeichnis speichern"),
                               [this] { TocSaveExecute(); });
    FActionTocRecover =
        NewAction("ActionTocRecover", Tr("Wiederherstellen"), Tr("gelöschte Messungen wiederherstellen"),
                  [this] { TocRecoverExecute(); });
    // Nothing to write back or repair before a table was read.
    FActionTocSave->setEnabled(false);
    FActionTocRecover->setEnabled(false);
    const auto button = [this, page](const char *name, QAction *action) {
        auto *made = new QPushButton(page);
        made->setObjectName(QLatin1String(name));
        Bind(made, action);
        return made;
    };
    FTocAlle = new QCheckBox(Tr("Alle"), page);
    FTocAlle->setObjectName(QStringLiteral("TocAlle"));
    FTocAlle->setToolTip(Tr("Alle Speicherplätze anzeigen"));
    FTocCount = ReadOnlyEdit(page, "TocCount", Tr("Anzahl der wiederherstellbaren Messungen"));
    FTocCount->setMaximumWidth(60);
    // Stays empty until SensorConnected fills it with the modes that the connected box supports.
    FTocMode = Combo(page, "TocMode", {}, Tr("Modus für die Wiederherstellung"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(button("TocLoad", FActionTocLoad));
    bar->addWidget(FTocAlle);
    bar->addWidget(button("TocSave", FActionTocSave));
    bar->addWidget(button("TocRecover", FActionTocRecover));
    bar->addWidget(new QLabel(Tr("Anzahl"), page));
    bar->addWidget(FTocCount);
    bar->addWidget(new QLabel(Tr("Modus"), page));
    bar->addWidget(FTocMode, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(FListViewToc, 1);
    layout->addLayout(bar);
    return page;
}

// ---- Box slots ---------------------------------------------------------------------------------------

void TFormDebug::SetBoxActions(bool usable)
{
    // Saving and recovering the contents table are left out because they depend on a loaded table,
    // and the battery actions because they follow their own check box.
    for (QAction *action :
         {FActionDump, FActionProc, FActionCycle, FActionCycleEn, FActionCycleRes, FActionTimesEn,
          FActionTimesRead, FActionTimesRes, FActionSplineRead, FActionBeleg, FActionTocLoad})
        action->setEnabled(usable);
    for (QAction *action : FProcActions)
        action->setEnabled(usable);
    // Download needs its own capability on top of a usable box. The test order also means the
    // model is asked only when usable is true.
    FActionDnldNow->setEnabled(usable && DebugModel().Capabilities().Has(featureDownload));
    FActionDnldTest->setEnabled(FActionDnldNow->isEnabled());
}

// Polls the battery on sensor updates, without a timer of its own. The interval is tested last, so
// it is looked at only when the page is in front, the check box is ticked and the box is online;
// requests then start at least 400 ms apart.
void TFormDebug::SetSensor(ISensor &sender)
{
    TFormSensor::SetSensor(sender);
    if (FBatEnable->isChecked() && FPages->currentWidget() == FBatteryPage && DebugModel().Online() &&
        TickIntervalElapsed(FBatTime, 400))
        Guarded([this] { PollBattery(); });
}

// The base class handles any sensor, but the actions here follow the main one alone. A box that is
// online without the debug feature is treated like one that is offline. The mode list is rebuilt
// on connection, because its entries depend on the box's features.
void TFormDebug::SensorConnected(ISensor &sender, bool online)
{
    TFormSensor::SensorConnected(sender, online);
    if (sender.GetNum() != snMain)
        return;
    const TBoxCapabilities box = sender.Capabilities();
    const bool usable = online && box.Has(featureDebug);
    SetBoxActions(usable);
    if (!usable)
        return;
    const TRichtlinie standard = FOptions.Richtlinie;
    FillMessartCombo(*FTocMode, standard, box.Features);
    SelectMessart(DebugModel().Reihung(), *FTocMode, standard);
}

// A measurement is about to deliver values that ShowLiveValue corrects by the tare, so the tare is
// read afresh on changing to either measuring mode.
void TFormDebug::SensorEvent(ISensor *sender, TModus mode, TModus lastMode)
{
    TFormSensor::SensorEvent(sender, mode, lastMode);
    if (mode == smMeasure || mode == smLong)
        Guarded([this] { ReadTara(); });
}

// Without the debug feature or the symbol nothing is requested and FTara keeps its last value.
void TFormDebug::ReadTara()
{
    TSymbolTablePtr table;
    const TSymbol *tara = McuSymbol(FSymbols, "FTara", table);
    if (!DebugModel().Capabilities().Has(featureDebug) || !tara)
        return;
    TAdresse adresse;
    tara->BoxAddress(adresse);
    // Replaces whatever length the symbol supplied, since the reply is decoded as a 16-bit number.
    adresse.Laenge = 2;
    // The high byte comes first and the result is signed: 0xFF 0x38 becomes 0xFF38 and thus -200.
    // A reply shorter than two bytes leaves FTara as it was. AskMult's result has the opposite
    // byte order.
    DebugModel().GetDirect(adresse, [this](const TDirekt &reply) {
        if (reply.Adresse.Laenge >= 2)
            FTara = int16_t(uint16_t(reply.Data[0] << 8 | reply.Data[1]));
    });
}

void TFormDebug::ProgressBegin(int volume)
{
    // The maximum is at least 1, because a QProgressBar with the range 0 to 0 shows a busy
    // animation in place of a position.
    FProgressBar->setRange(0, std::max(volume, 1));
    FProgressBar->setValue(0);
    FProgressBar->show();
}

void TFormDebug::ProgressEnd()
{
    FProgressBar->setValue(0);
    FProgressBar->hide();
}

void TFormDebug::Progress(int position)
{
    // A position beyond the announced volume is held at the end of the bar: 130 of 128 is shown as
    // 128.
    SetProgress(*FProgressBar, std::min(position, FProgressBar->maximum()));
}

// Drives the compression test forward: a step that waits for the box returns from RunTestStep, and
// this call resumes it. Outside a test FTestStep is tsNone, so the end of an ordinary download
// starts nothing.
void TFormDebug::Done()
{
    if (FTestStep != tsNone)
        RunTestStep();
}

// A failed question gets no reply, so FMultAsking is released for the next input. A non-empty
// FProcName means a process is still waiting for its outcome; if its page is in front, the error
// is shown there and the name cleared, so that later errors take the normal way through the base
// class.
void TFormDebug::ShowStatus(const ESensor &error)
{
    FMultAsking = false;
    if (FPages->currentWidget() == FProcPage && !FProcName.isEmpty()) {
        FProcTime->setText(QStringLiteral("0"));
        FProcResult->setText(FProcName + QStringLiteral(": ") + error.message());
        Paint(*FProcResult, Qt::red, Qt::white);
        FProcName.clear();
        return;
    }
    TFormSensor::ShowStatus(error);
}

void TFormDebug::ShowError(const std::exception_ptr &error)
{
    // A step that failed sends no Done: the test is over; a question that failed gets no answer.
    FTestStep = tsNone;
    FMultAsking = false;
    TFormSensor::ShowError(error);
}

// ---- Memory, times, cycle, service -------------------------------------------------------------------

void TFormDebug::DumpExecute()
{
    if (FPages->currentWidget() != FDumpPage)
        return;
    // The exception is caught by Guarded around the action and shown as a message; no request is
    // sent.
    if (FDumpLen->Value() > MaxDump)
        throw EMorvellant(Tr("Dumps mit mehr als 1024 Bytes sind noch nicht implementiert."));
    const int device = FDumpDevice->currentIndex();
    // A negative length becomes 0. The limit checked above ensures that the length fits into 16
    // bits.
    const TAdresse adresse{TSeDevice(device), std::uint32_t(FDumpAddr->Value()),
                           std::uint16_t(std::max(FDumpLen->Value(), 0))};
    // The device is captured with the request, because the user may pick another one before the
    // reply arrives and the digits have to suit the data shown.
    DebugModel().GetDirect(adresse, [this, device](const TDirekt &reply) {
        // Address digits by device index: 4 for MCU, 5 for RAM, 3 for ROM. Dump and address edit
        // get the same width.
        static const int digits[] = {4, 5, 3};
        // The length in the reply may not exceed the reply's data buffer, so the shorter of the
        // two decides how many bytes are shown.
        const int length = std::min<int>(reply.Adresse.Laenge, int(kDirectDataSize));
        FHexDump->SetAddress(qint32(reply.Adresse.Stelle));
        FHexDump->SetAddrDigits(digits[device]);
        FDumpAddr->SetDigits(digits[device]);
        FHexDump->SetData(reply.GetBytes().left(length));
    });
}

QStringList TFormDebug::EventTimeTexts(const TEventTime &time)
{
    const TBoxEvent &event = time.Event;
    // Produces the four columns of the log. 1000 ticks give about 1.628 ms. Message 0x42 reads
    // "Memory 0x42", its upper half naming the recipient. The info bytes 0x01 and 0x2C appear
    // singly and as one number, high byte first: "0x01, 0x2c, (300)".
    return {FloatToStrPrec(3, 3, time.Time * MsPerTick), WhatName(event.What),
            QStringLiteral("%1 0x%2").arg(RecipientName(event.Msg >> 4), Hex(event.Msg, 2).toLower()),
            QStringLiteral("0x%1, 0x%2, (%3)")
                .arg(Hex(event.InfoHi, 2).toLower(), Hex(event.InfoLo, 2).toLower())
                .arg(event.InfoHi * 256 + event.InfoLo)};
}

void TFormDebug::TimesEnExecute()
{
    // The mode is sent along when recording is switched off as well. A combo box without a
    // selection reports -1, which is sent as 0.
    DebugModel().SetTimesEnable(FTimesEn->isChecked(), uint8_t(std::max(FTimesMode->currentIndex(), 0)));
}

void TFormDebug::TimesReadExecute()
{
    // The rows are appended, so the results of earlier reads stay in the log above the new ones.
    DebugModel().GetEventTimes([this](const std::vector<TEventTime> &times) {
        for (const TEventTime &time : times)
            FTimesLog->addTopLevelItem(new QTreeWidgetItem(EventTimeTexts(time)));
    });
}

void TFormDebug::TimesResExecute()
{
    DebugModel().ClearEventTimes();
}

void TFormDebug::CycleEnExecute()
{
    DebugModel().EnableStatistics(FCycleEnable->isChecked());
}

void TFormDebug::CycleExecute()
{
    DebugModel().GetCycleTimes([this](const TCycleTimes &times) {
        // Shows the state reported by the box. As setChecked sends no clicked, the box is not told
        // to switch its recording again.
        FCycleEnable->setChecked(times.Enabled);
        FCycleMin->setText(QString::number(times.Min));
        FCycleMax->setText(QString::number(times.Max));
        FCycleStab->setText(QString::number(times.Stab));
        FCycleCount->setText(QString::number(times.Count));
        // The average is formed from two measurements on: sum 900 with count 3 shows 300. For a
        // count of 0 or 1 the sum itself is shown, which also avoids a division by zero.
        FCycleMid->setText(QString::number(times.Count >= 2 ? times.Sum / times.Count : times.Sum));
    });
}

void TFormDebug::CycleResExecute()
{
    for (QLineEdit *edit : {FCycleMin, FCycleMax, FCycleMid, FCycleCount, FCycleStab})
        edit->clear();
    DebugModel().ClearCycleTimes();
}

// ---- Processes ---------------------------------------------------------------------------------------

void TFormDebug::StartProcess(const QString &name, const TOperation &operation, bool askTime)
{
    // FProcName serves as the mark of a running process and as the text of its result. It is set
    // before the operation starts, so that ShowStatus can name the process even if the error comes
    // at once. The ampersand that marks a menu shortcut is removed.
    FProcName = QString(name).remove(QLatin1Char('&'));
    // Success takes two replies: one for the operation, then one for its execution time. The name
    // is cleared only after the second, so an error while asking for the time is still reported
    // under this process.
    operation([this, askTime] {
        if (!askTime) {
            FProcTime->setText(QStringLiteral("0"));
            FProcResult->setText(FProcName);
            Paint(*FProcResult, Cream, palette().color(QPalette::WindowText));
            FProcName.clear();
            return;
        }
        DebugModel().ExecutionTime([this](int ticks) {
            // Converts the firmware's ticks to milliseconds: 2000 ticks are shown as 3.255.
            FProcTime->setText(QString::number(ticks * MsPerTick, 'f', 3));
            FProcResult->setText(FProcName + QStringLiteral(": OK"));
            Paint(*FProcResult, Lime, palette().color(QPalette::WindowText));
            FProcName.clear();
        });
    });
}

void TFormDebug::ProcExecute()
{
    const bool sram = FProcDevice->currentIndex() == 0;
    TDirekt direkt;
    direkt.Adresse.Device = sram ? dvRAM : dvROM;
    // Both ROM entries address the same device and differ only in the start: 0 for the internal
    // part, 256 for the external one. Each covers 128 bytes, while the RAM entry starts at 0 with
    // the largest length that 16 bits can hold.
    direkt.Adresse.Stelle = FProcDevice->currentIndex() == 2 ? 256 : 0;
    direkt.Adresse.Laenge = sram ? 65535 : 128;
    direkt.Data[0] = uint8_t(FProcByte->Value());
    // Reverses the filling of the combo box: index 0 is opStandard. No selection, index -1, also
    // falls back to opStandard.
    const TOp op = TOp(opStandard + std::max(FProcProccess->currentIndex(), 0));
    StartProcess(FProcProccess->currentText(), [this, direkt, op](const TSensorModel::TUpdate &update) {
        DebugModel().ProcDirect(direkt, op, update);
    });
}

// ---- Download and its test ---------------------------------------------------------------------------

void TFormDebug::ReadRegistry()
{
    // Opened for reading and without creating the key. If it does not exist the edit stays empty,
    // and LoadCurve then asks for a file.
    TRegistry reg(KEY_READ);
    if (reg.OpenKey(DebugKey, false))
        FDnldFile->setText(reg.GetString(QStringLiteral("Download"), QString()));
}

void TFormDebug::StoreDownloadFile()
{
    TRegistry reg;
    // The key is created on first use. The exception keeps LoadCurve from going on to read the
    // file.
    if (!reg.OpenKey(DebugKey, true))
        throw EMorvellant(Tr("Der Registrierungsschlüssel \"%1\" kann nicht angelegt werden.").arg(DebugKey));
    reg.WriteString(QStringLiteral("Download"), FDnldFile->text());
}

void TFormDebug::DnldOpenExecute()
{
    QFileDialog dialog(this, Tr("Messdaten laden"));
    QString fileName = FDnldFile->text();
    // Cancelling leaves the edit as it was. LoadCurve depends on this: if the text is still empty
    // after the dialog, the user chose nothing.
    if (!ExecOpenDialog(dialog, ftQzx, fileName))
        return;
    FDnldFile->setText(fileName);
    StoreDownloadFile();
}

// Gives the model the curve to be sent, and asks for a file only if none is entered. The result is
// false only when the user cancels that dialog; a failing registry access or file read comes as an
// exception.
bool TFormDebug::LoadCurve()
{
    if (FDnldFile->text().isEmpty()) {
        DnldOpenExecute();
        if (FDnldFile->text().isEmpty())
            return false;
    }
    StoreDownloadFile();
    DebugModel().LoadMessdaten(FDnldFile->text());
    return true;
}

void TFormDebug::DnldNowExecute()
{
    // The capability is tested first, so no file dialog opens for a box that cannot take the data.
    if (DebugModel().Capabilities().Has(featureDownload) && LoadCurve())
        DebugModel().Download(kompSpeicher);
}

void TFormDebug::DnldTestExecute()
{
    // Any step other than tsNone means a test is waiting for the box; a second click must not push
    // it on to its next step early.
    if (!DebugModel().Capabilities().Has(featureDownload) || FTestStep != tsNone)
        return;
    try {
        RunTestStep();
    } catch (...) {
        // RunTestStep moves FTestStep on before it does the step's work. Without this reset an
        // exception would leave the test marked as running, and the check above would refuse a new
        // start.
        FTestStep = tsNone;
        throw;
    }
}

// Runs the test as a state machine in the order of TTestStep. Steps done locally end with break
// and the loop goes straight to the next one; steps that need the box end with return and wait for
// Done to call again. FTestStep therefore names the step just carried out when the function is
// left, and the increment at the top picks its successor.
void TFormDebug::RunTestStep()
{
    TDebugModel &model = DebugModel();
    for (;;) {
        // tsEnd is not passed. When Report has set it after a difference, the next turn of the
        // loop runs the tsEnd case, which skips the remaining steps and returns to tsNone.
        if (FTestStep != tsEnd)
            FTestStep = TTestStep(FTestStep + 1);
        switch (FTestStep) {
        case tsNone:
        case tsBegin:
            FDnldMemo->clear();
            break;
        case tsInit:
            model.InitTest();
            break;
        // The same curve is sent twice in a test: first uncompressed, to check the bare transfer,
        // then with kompSpeicher. The file is loaded anew each time, and a cancelled dialog ends
        // the test without a message.
        case tsTransDown:
        case tsStore:
            if (!LoadCurve()) {
                FTestStep = tsNone;
                return;
            }
            model.Download(FTestStep == tsStore ? kompSpeicher : kompKeine);
            return;
        case tsTransUp:
            model.Upload(kompKeine);
            return;
        case tsTransComp:
            // A comparison has to name the mode of the upload whose data it checks: kompKeine for
            // test 1, kompAufruf for test 3 and kompSpeicher for test 4.
            Report(Tr("Test 1: Datenübertragung      \t=> "), model.Compare(kompKeine));
            break;
        case tsIntern:
            Report(Tr("Test 2: Komprimierung intern  \t=> "), model.InternTest());
            break;
        case tsRead:
            model.Upload(kompAufruf);
            return;
        case tsReadComp:
            Report(Tr("Test 3: komprimiert abrufen   \t=> "), model.Compare(kompAufruf));
            break;
        case tsReadDel:
        case tsDelete:
            model.Delete();
            return;
        case tsLoad:
            model.Upload(kompSpeicher);
            return;
        case tsCompare:
            Report(Tr("Test 4: komprimiert speichern \t=> "), model.Compare(kompSpeicher));
            break;
        case tsEnd:
            FTestStep = tsNone;
            return;
        }
    }
}

void TFormDebug::Report(const QString &prefix, TCompareResult result)
{
    // Indexed by the comparison result, so the texts have to stay in the order of TCompareResult,
    // with equality first.
    static const char *const texts[] = {"alles identisch", "Länge von Kraft unterschiedlich",
                                        "Länge von Weg unterschiedlich", "Daten von Kraft nicht identisch",
                                        "Daten von Weg nicht identisch"};
    FDnldMemo->appendPlainText(prefix + Tr(texts[result]));
    // A difference ends the whole test, since later steps build on the ones before. Setting tsEnd
    // lets the loop in RunTestStep finish in its regular way.
    if (result != crEqual)
        FTestStep = tsEnd;
}

// ---- Spline ------------------------------------------------------------------------------------------

bool TFormDebug::SameCoefficients(const TIntCoeffs &box, const TIntCoeffs &own)
{
    if (box.size() != own.size())
        return false;
    // The tolerance applies to each coefficient by itself: 100 against 102 agrees, 100 against 103
    // does not. A single deviation makes the whole spline differ, as does an unequal number of
    // sets.
    const auto near = [](int a, int b) { return std::abs(a - b) <= SplineTolerance; };
    for (std::size_t i = 0; i < box.size(); ++i)
        if (!near(box[i].a, own[i].a) || !near(box[i].b, own[i].b) || !near(box[i].c, own[i].c) ||
            !near(box[i].d, own[i].d))
            return false;
    return true;
}

void TFormDebug::SetSplineResult(const QString &text, bool error)
{
    FSplineResult->setText(text);
    // Both cases paint, because the colours of the previous result would otherwise remain on the
    // edit.
    if (error)
        Paint(*FSplineResult, Qt::red, Qt::white);
    else
        Paint(*FSplineResult, Cream, palette().color(QPalette::WindowText));
}

void TFormDebug::SplineReadExecute()
{
    FSplineResult->clear();
    FSplineGrid->setRowCount(0);
    if (!DebugModel().Capabilities().Has(featureSpline)) {
        SetSplineResult(Tr("Box hat keine Spline Berechnung"), true);
        return;
    }
    TSymbolTablePtr table;
    const TSymbol *points = McuSymbol(FSymbols, "P", table);
    // Searches the table that McuSymbol has just returned, so both symbols come from the same
    // firmware build. A symbol that is missing leaves its address at the default.
    const TSymbol *coeffs = table->FindByName(QStringLiteral("C"), devMCU);
    TAdresse pointsAddr;
    TAdresse coeffsAddr;
    if (points)
        points->BoxAddress(pointsAddr);
    if (coeffs)
        coeffs->BoxAddress(coeffsAddr);
    // Five blank rows stand in until the reply arrives; ShowSpline then sets the real number of
    // rows.
    FSplineGrid->setRowCount(5);
    DebugModel().GetSpline(pointsAddr, coeffsAddr,
                           [this](const TDataPoints &p, const TIntCoeffs &k) { ShowSpline(p, k); });
}

void TFormDebug::ShowSpline(const TDataPoints &points, const TIntCoeffs &coeffs)
{
    // Has to come first: the number of points is unsigned, and the "minus one" used below would
    // wrap to a huge value for an empty list.
    if (points.empty()) {
        FSplineGrid->setRowCount(0);
        SetSplineResult(Tr("Symboltabelle fehlt"), true);
        return;
    }
    const auto cell = [this](int row, int column, double value) {
        FSplineGrid->setItem(row, column, new QTableWidgetItem(QString::number(value)));
    };
    FSplineGrid->setRowCount(int(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        cell(int(i), 0, points[i].x);
        cell(int(i), 1, points[i].y);
    }
    // Writes one coefficient set per row, starting at the given column, and never more than the
    // given number of rows. A spline through 5 points has 4 sections, so the last point's row has
    // no coefficients.
    const auto fill = [&cell](const TIntCoeffs &sets, std::size_t rows, int first) {
        for (std::size_t i = 0; i < std::min(sets.size(), rows); ++i) {
            cell(int(i), first, sets[i].a);
            cell(int(i), first + 1, sets[i].b);
            cell(int(i), first + 2, sets[i].c);
            cell(int(i), first + 3, sets[i].d);
        }
    };
    fill(coeffs, points.size() - 1, 2);
    // Kept as a member and reused for the next read, because ShowLiveValue interpolates with it
    // for as long as measured values arrive.
    if (!FSpline)
        FSpline = std::make_unique<TOTR2Spline2>();
    try {
        FSpline->SetDataPoints(points);
        FSpline->CalcSpline();
    } catch (const Exception &error) {
        // Points that give no spline are reported and the function ends before the comparison and
        // before the measuring callback is set; points and box coefficients stay visible in the
        // grid.
        SetSplineResult(error.message(), true);
        return;
    }
    fill(FSpline->IntCoefficients(), points.size() - 1, 6);
    // SameCoefficients compares sizes too, so the box's list is cut to the number of sections:
    // with 5 points and 8 delivered sets only the first 4 are compared.
    const TIntCoeffs box(coeffs.begin(),
                         coeffs.begin() + std::ptrdiff_t(std::min(coeffs.size(), points.size() - 1)));
    if (SameCoefficients(box, FSpline->IntCoefficients()))
        SetSplineResult(Tr("Spline Berechnung gleich"), false);
    else
        SetSplineResult(Tr("Spline Berechnung nicht gleich"), true);
    // The box measures on its own thread; the values are shown on the window's.
    QPointer<TFormDebug> form(this);
    // Reached only after CalcSpline has succeeded, so there are coefficients to interpolate with.
    // The two numbers are copied into the queued call because it runs after the callback has
    // returned, and the window is checked again there since it may have closed in between.
    TSensorServer::Current().Sensor(snMain).SetOnMeasure([form](int messwert, int rohwert) {
        if (form)
            QMetaObject::invokeMethod(
                form,
                [form, messwert, rohwert] {
                    if (form)
                        form->ShowLiveValue(messwert, rohwert);
                },
                Qt::QueuedConnection);
    });
}

void TFormDebug::ShowLiveValue(int messwert, int rohwert)
{
    double soll = 0;
    try {
        // Calculates from the raw value what the box should have measured, rounded to a whole
        // number as the box's own value is one.
        soll = std::round(FSpline->Interpolate(rohwert));
    } catch (const Exception &) {
        // A raw value outside the firmware's range has no rated value to compare with.
        FSplineSoll->clear();
        return;
    }
    FSplineSoll->setText(QString::number(soll));
    FSplineIst->setText(QString::number(messwert));
    FSplineTara->setText(QString::number(FTara));
    // The measured value has the tare already taken off, while the spline gives the gross value,
    // so the tare is added back before comparing: rated 1250, measured 1000 and tare 240 leave a
    // difference of 10.
    FSplineDiff->setText(QString::number(soll - (messwert + FTara)));
}

// ---- Battery -----------------------------------------------------------------------------------------

void TFormDebug::BatEnableExecute()
{
    for (QAction *action : {FActionBatChargeOff, FActionBatDrainOn, FActionBattery})
        action->setEnabled(FBatEnable && FBatEnable->isChecked());
}

// Works in two requests: the state first, and from its reply, if the conditions hold, the battery
// value. No state in the reply ends the round; the next sensor update after the interval tries
// again.
void TFormDebug::PollBattery()
{
    DebugModel().GetBatteryState([this](const std::optional<TBatteryState> &state) {
        if (!state)
            return;
        FBatLoadC->setText(QString::number(state->Level));
        // The display has three entries, so higher state numbers are shown as the last one.
        FBatState->setCurrentIndex(std::min<int>(state->State, 2));
        // The value is fetched only while the battery is not being charged: either charging was
        // switched off here or the box reports state 2, discharging. In state 1 with the check box
        // clear, only the current level is updated.
        if (!FBatCharge->isChecked() && state->State != 2)
            return;
        // Taken once before the request, so the reply goes to the field for the load that was
        // requested, even if the check box changes meanwhile.
        const bool loaded = FBatDrain->isChecked();
        DebugModel().GetBatteryValue(loaded, [this, loaded](std::optional<uint8_t> value) {
            if (value)
                (loaded ? FBatLoad : FBatLoad0)->setText(QString::number(*value));
        });
    });
}

// ---- Multiplication ----------------------------------------------------------------------------------

void TFormDebug::MultChanged()
{
    // The local reference is shown at once, with or without a box. Whether a box is there is read
    // from the dump action, which SetBoxActions enables only for a usable one.
    const int index = FMultFunct->currentIndex();
    if (index < 0)
        return;
    const std::int32_t reference =
        MultReference(MultFunctions()[std::size_t(index)].Code, std::uint32_t(FMultEdit1->Value()),
                      std::uint16_t(FMultEdit2->Value()));
    FMultResult->setText(QString::number(reference));
    FMultResHex->setText(Hex(std::uint32_t(reference), 8));
    // These four belong to the previous factors and would look like a result for the new ones
    // until the box answers.
    for (QLineEdit *edit : {FMultOutput, FMultOutHex, FMultError, FMultErrHex})
        edit->clear();
    // Without a box there is nothing to check the reference against.
    if (!FActionDump->isEnabled())
        return;
    // Typing changes the factors faster than the box answers: one question at a time, and the last
    // values asked again when it has answered.
    if (FMultAsking) {
        FMultAgain = true;
        return;
    }
    AskMult();
}

// Reads the inputs afresh and does not take them as parameters, so that a repeated question uses
// the latest values. The reference is calculated for the same values and travels with the request,
// so the reply is compared with what was really asked.
void TFormDebug::AskMult()
{
    const int code = MultFunctions()[std::size_t(FMultFunct->currentIndex())].Code;
    const auto factor1 = std::uint32_t(FMultEdit1->Value());
    const auto factor2 = std::uint16_t(FMultEdit2->Value());
    const std::int32_t reference = MultReference(code, factor1, factor2);
    FMultAsking = true;
    // The request borrows the fields of a memory address: the function's code stands as the
    // device, factor 1 as the position and factor 2 as the length.
    DebugModel().GetDirect({TSeDevice(code), factor1, factor2}, [this, reference](const TDirekt &reply) {
        FMultAsking = false;
        // Input has changed since the question was sent, so this reply is dropped and a new
        // question follows. The exchange clears the mark in the same step; several changes in
        // between lead to just one more question.
        if (std::exchange(FMultAgain, false)) {
            AskMult();
            return;
        }
        // The result arrives with the lowest byte first: 0x10 0x27 0x00 0x00 gives 0x2710, or
        // 10000.
        const std::uint32_t output = std::uint32_t(reply.Data[0]) | std::uint32_t(reply.Data[1]) << 8 |
                                     std::uint32_t(reply.Data[2]) << 16 | std::uint32_t(reply.Data[3]) << 24;
        // Subtracted without sign so that an overflow wraps in a defined way, then shown as
        // signed: output 9999 against reference 10000 gives FFFFFFFF, shown as -1.
        const std::uint32_t error = output - std::uint32_t(reference);
        FMultOutput->setText(QString::number(std::int32_t(output)));
        FMultOutHex->setText(Hex(output, 8));
        FMultError->setText(QString::number(std::int32_t(error)));
        FMultErrHex->setText(Hex(error, 8));
    });
}

// ---- Lists -------------------------------------------------------------------------------------------

void TFormDebug::BelegExecute()
{
    // Blocks a second load while one is running. The callback releases the button at the end; if
    // starting the load fails, that callback may not come, so the catch block releases it before
    // passing the error on to Guarded.
    FActionBeleg->setEnabled(false);
    try {
        // The view is connected to the result set before loading starts, so the set has its list
        // by the time the entries come in.
        DebugModel().PrepareErgebnisse(
            [this](TSetAgent &agent) { TListFactory::BuildEntrySet(&agent, FListViewBeleg); });
        DebugModel().LoadErgebnisse([this] { FActionBeleg->setEnabled(true); });
    } catch (...) {
        FActionBeleg->setEnabled(true);
        throw;
    }
}

void TFormDebug::TocLoadExecute()
{
    // Copied by value into the load's callback, which runs after this function has returned. Save
    // and recover are blocked together with load, because they work on the table that is being
    // replaced.
    const auto enable = [this](bool value) {
        for (QAction *action : {FActionTocLoad, FActionTocSave, FActionTocRecover})
            action->setEnabled(value);
    };
    enable(false);
    try {
        DebugModel().PrepareTOC(
            [this](TSetAgent &agent) { TListFactory::BuildEntrySet(&agent, FListViewToc); });
        DebugModel().LoadToc(FTocAlle->isChecked(), [enable] { enable(true); });
    } catch (...) {
        enable(true);
        throw;
    }
}

void TFormDebug::TocSaveExecute()
{
    // Not enabled again here: the button comes back with the next load of the table.
    FActionTocSave->setEnabled(false);
    DebugModel().SaveToc();
}

void TFormDebug::TocRecoverExecute()
{
    FActionTocRecover->setEnabled(false);
    // The mode is the value stored with the combo entry, not its index, since the entries depend
    // on the box's features. The recovery returns its count directly, so the button can be enabled
    // again without a callback.
    const int count = DebugModel().RecoverToc(TReihung(ComboItemValue(*FTocMode)));
    FTocCount->setText(QString::number(count));
    FActionTocRecover->setEnabled(true);
}
