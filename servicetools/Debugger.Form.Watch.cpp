/*
 * Shows a list of watched symbols or addresses and refreshes their values on demand or cyclically.
 * The entry fields feed one chain: a new device refills the symbol names, a new address sets
 * length and offset, and a new offset recomputes the resulting address. FUpdating is set while
 * code fills these fields, which keeps the chain from running on its own changes; the next step is
 * then called by hand. Row n of the list belongs to watch n, so rows and watches are added and
 * removed together. Init has to run before the window is used, as it makes the watch list.
 */
#include "servicetools/Debugger.Form.Watch.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/TimeLogging.h"
#include "servicetools/Debugger.Form.Edit.h"
#include "servicetools/Debugger.Model.h"
#include "servicetools/Debugger.Watch.h"
#include "ui/controls/HexDump.Form.Vcl.h"
#include "ui/controls/HexDump.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Form.Watch", text);
}

// The memories the device combo offers, each when the box has the feature.
struct TDeviceEntry
{
    const char *Caption;
    TSymbDevice Device;
    TFeature Feature;
};
constexpr TDeviceEntry DeviceEntries[] = {
    {"MCU-All", devMCU, featureDebug},         {"MCU-RAM", devData, featureDebug},
    {"MCU-ROM", devCode, featureDebug},        {"SRAM", devRAM, featureDebug},
    {"EEPROM", devROM, featureDebug},          {"Sensor", devSensor, featureDebug},
    {"OTR2 Config", devConfig, featureConfig}, {"OT3 Config", devConf3, featureConfBluetooth},
    {"Ports", devPorts, featureHasPorts},
};

// Memories addressed by bytes; the others name parameters or ports.
bool IsMemory(TSymbDevice device)
{
    // Relies on the order of TSymbDevice: the memories have to come first, up to devSensor.
    return device <= devSensor;
}

// An MCU pointer above this address points into the processor's data memory, else into its code.
constexpr std::uint32_t LastCodeAddress = 0xF77F;
// The default cyclic refresh.
constexpr int DefaultInterval = 1000;

TUpdateInterval TickRateFor(int milliseconds)
{
    // 49 ms gives uiFast, 50 to 124 uiMidd, and 125 or more, such as the default 1000, uiSlow.
    return milliseconds < 50 ? uiFast : milliseconds < 125 ? uiMidd : uiSlow;
}

QString HexAddress(std::uint32_t address, int digits)
{
    // The digits are a minimum width: 1F with four digits reads 001F, and a longer number is not
    // cut.
    return QStringLiteral("%1").arg(address, digits, 16, QLatin1Char('0')).toUpper();
}

enum TColumn
{
    colName,
    colOffset,
    colValue
};
} // namespace

// Builds only the controls; the watch list needs the model and follows in Init.
TFormWatch::TFormWatch(QWidget *owner, TSymbols &symbols) : TFormSensor(owner), FSymbols(symbols)
{
    setObjectName(QStringLiteral("FormWatch"));
    setWindowTitle(Tr("Überwachung"));
    BuildEntry();
    BuildList();
    resize(Scale(560), Scale(420));
}

TFormWatch::~TFormWatch()
{
    // The watches go before the model closes: reads still running then no longer reach the window.
    FWatchList.reset();
}

std::shared_ptr<TSensorModel> TFormWatch::CreateModel()
{
    return TSensorModel::Make<TWatchModel>(static_cast<ISensorForm &>(*this));
}

void TFormWatch::Init()
{
    TFormSensor::Init();
    FWatchList = std::make_unique<TWatchList>(FSymbols, WatchModel());
    // BuildEntry set the interval before connecting valueChanged, so the first value has to reach
    // the model by hand.
    IntervalChanged(FWatchInterval->value());
    UpdateMenu();
}

TWatchModel &TFormWatch::WatchModel() const
{
    // The cast holds because CreateModel makes a TWatchModel.
    return static_cast<TWatchModel &>(Model());
}

// Looks up what MakeAction registered; an unknown name raises instead of returning null, so
// callers can use the reference unchecked.
QAction &TFormWatch::Action(const QString &name) const
{
    QAction *action = FActions.value(name);
    if (!action)
        throw Exception(QStringLiteral("Das Überwachungsfenster hat keine Aktion \"%1\"").arg(name));
    return *action;
}

QAction *TFormWatch::MakeAction(const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    FActions.insert(action->objectName(), action);
    return action;
}

void TFormWatch::BuildEntry()
{
    auto *grid = new QGridLayout;
    Body().addLayout(grid);
    const auto add = [&](QWidget *control, const char *name, const QString &caption, const QString &hint,
                         int column) {
        control->setObjectName(QString::fromLatin1(name));
        control->setToolTip(hint);
        auto *label = new QLabel(caption, this);
        label->setBuddy(control);
        grid->addWidget(label, 0, column);
        grid->addWidget(control, 1, column);
    };
    FWatchDevice = new QComboBox(this);
    add(FWatchDevice, "WatchDevice", Tr("&Einheit"), Tr("Speichereinheit auf OTR2"), 0);
    FWatchAddr = new QComboBox(this);
    FWatchAddr->setEditable(true);
    // Enter must not add typed text to the items, which hold the symbol names of the chosen
    // device.
    FWatchAddr->setInsertPolicy(QComboBox::NoInsert);
    FWatchAddr->setMinimumContentsLength(16);
    add(FWatchAddr, "WatchAddr", Tr("&Symbol / Adresse"), QString(), 1);
    FWatchOffset = new QSpinBox(this);
    FWatchOffset->setRange(0, 65535);
    add(FWatchOffset, "WatchOffset", Tr("&Offset"), Tr("Offset in Symbol (in Bytes)"), 2);
    FWatchLen = new QSpinBox(this);
    FWatchLen->setRange(1, 65535);
    add(FWatchLen, "WatchLen", Tr("&Länge"), Tr("Länge der Daten (in Bytes)"), 3);
    FWatchResult = new QLineEdit(this);
    FWatchResult->setReadOnly(true);
    QPalette readOnly = FWatchResult->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    FWatchResult->setPalette(readOnly);
    add(FWatchResult, "WatchResult", Tr("Adresse"), QString(), 4);
    grid->setColumnStretch(1, 1);

    auto *bar = new QHBoxLayout;
    Body().addLayout(bar);
    FWatchInterval = new QSpinBox(this);
    FWatchInterval->setObjectName(QStringLiteral("WatchInterval"));
    // The range comes first, since a spin box starts with 0 to 99 and would clamp the 1000 ms.
    FWatchInterval->setRange(10, 60000);
    FWatchInterval->setSingleStep(50);
    FWatchInterval->setValue(DefaultInterval);
    FWatchInterval->setToolTip(Tr("Zeitintervall für die zyklische Aktualisierung"));
    auto *intervalLabel = new QLabel(Tr("&Intervall / ms"), this);
    intervalLabel->setBuddy(FWatchInterval);
    bar->addWidget(intervalLabel);
    bar->addWidget(FWatchInterval);
    bar->addSpacing(Scale(12));

    QAction *enable =
        MakeAction("ActionWatchEn", Tr("Aktivierung"), Tr("Akitivierung der zyklischen Aktualisierung"));
    enable->setCheckable(true);
    FWatchActive = new QCheckBox(enable->text(), this);
    FWatchActive->setObjectName(QStringLiteral("WatchActive"));
    FWatchActive->setToolTip(enable->toolTip());
    // Box and action follow each other; toggled comes only on a real change, which ends the round.
    connect(FWatchActive, &QCheckBox::toggled, enable, &QAction::setChecked);
    connect(enable, &QAction::toggled, FWatchActive, &QCheckBox::setChecked);
    bar->addWidget(FWatchActive);
    bar->addStretch();

    const auto button = [&](const char *name, QAction *action) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setMinimumWidth(Scale(90));
        bar->addWidget(tool);
    };
    button("WatchNow", MakeAction("ActionWatch", Tr("Lesen"), Tr("Überwachung aktualisieren")));
    button("WatchAdd",
           MakeAction("ActionWatchAdd", Tr("Hinzufügen"), Tr("Symbol zur Überwachung hinzufügen")));

    // Filling the combo in FillDevices changes its index too; only a choice by the user starts
    // DeviceChanged from here.
    connect(FWatchDevice, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            DeviceChanged();
    });
    connect(FWatchAddr, &QComboBox::editTextChanged, this, &TFormWatch::AddrChanged);
    FWatchAddr->installEventFilter(this);
    connect(FWatchOffset, &QSpinBox::valueChanged, this, &TFormWatch::OffsetChanged);
    connect(FWatchInterval, &QSpinBox::valueChanged, this, &TFormWatch::IntervalChanged);
    connect(&Action(QStringLiteral("ActionWatch")), &QAction::triggered, this, &TFormWatch::ReadAll);
    connect(&Action(QStringLiteral("ActionWatchAdd")), &QAction::triggered, this, &TFormWatch::AddWatch);
    Action(QStringLiteral("ActionWatchAdd")).setEnabled(false);
}

void TFormWatch::BuildList()
{
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("WatchList"));
    FList->setRootIsDecorated(false);
    FList->setAllColumnsShowFocus(true);
    FList->setHeaderLabels({Tr("Symbol"), Tr("Offset"), Tr("Wert")});
    FList->header()->setStretchLastSection(true);
    FList->setColumnWidth(colName, Scale(180));
    FList->setColumnWidth(colOffset, Scale(60));
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    FList->installEventFilter(this);
    Body().addWidget(FList, 1);

    FWatchMenu = new QMenu(this);
    FWatchMenu->setObjectName(QStringLiteral("WatchMenu"));
    const struct
    {
        const char *name, *caption, *hint;
        void (TFormWatch::*slot)();
    } items[] = {
        {"ActionWatchDel", "Löschen", "Symbol aus Überwachung löschen", &TFormWatch::DeleteWatch},
        {"ActionWatchDelAll", "Alle Löschen", "Alle Symbole aus Überwachung löschen", &TFormWatch::DeleteAll},
        {nullptr, nullptr, nullptr, nullptr},
        {"ActionWatchLink", "Symbol verfolgen", "Inhalt suchen auf das Symbol verweist",
         &TFormWatch::FollowLink},
        {"ActionWatchDump", "Speicherauszug", "Speicherauszug von Symbol", &TFormWatch::ShowDump},
        {"ActionWatchEdit", "Inhalt ändern", "Symbol-Inhalt bearbeiten", &TFormWatch::EditWatch},
    };
    for (const auto &item : items) {
        if (!item.name) {
            FWatchMenu->addSeparator();
            continue;
        }
        QAction *action = MakeAction(item.name, Tr(item.caption), Tr(item.hint));
        connect(action, &QAction::triggered, this, item.slot);
        FWatchMenu->addAction(action);
    }
    // Refreshed on opening, as the online state may have changed since the last selection.
    connect(FWatchMenu, &QMenu::aboutToShow, this, &TFormWatch::UpdateMenu);
    connect(FList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { FWatchMenu->popup(FList->viewport()->mapToGlobal(at)); });
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TFormWatch::RowSelected);
    // Double clicks, like the Delete key, go through the action, so the enabled state set by
    // UpdateMenu applies to them too.
    connect(FList, &QTreeWidget::itemDoubleClicked, &Action(QStringLiteral("ActionWatchEdit")),
            &QAction::trigger);
}

void TFormWatch::showEvent(QShowEvent *event)
{
    TFormSensor::showEvent(event);
    FWatchAddr->setFocus();
}

bool TFormWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on afterwards, so the combo still does its own focus handling.
    if (watched == FWatchAddr && event->type() == QEvent::FocusOut)
        AddrLeft();
    if (watched == FList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            Action(QStringLiteral("ActionWatchDel")).trigger();
            return true;
        }
    }
    return TFormSensor::eventFilter(watched, event);
}

// Without a valid choice the answer is devMCU, which looks like a real one; AddWatch and
// OffsetChanged therefore check FDeviceList for entries first.
TSymbDevice TFormWatch::Device() const
{
    const int index = FWatchDevice->currentIndex();
    return index >= 0 && std::size_t(index) < FDeviceList.size() ? FDeviceList[std::size_t(index)] : devMCU;
}

void TFormWatch::SetSensor(ISensor &sender)
{
    TFormSensor::SetSensor(sender);
    // The cyclic refresh has no timer of its own: it rides on the calls of SetSensor and reads
    // once the interval since FWatchTime has passed.
    if (FWatchActive->isChecked() && TickIntervalElapsed(FWatchTime, std::uint32_t(FWatchInterval->value())))
        ReadAll();
}

// Beyond the base class, only the main sensor going online matters here. The order counts: the
// build is set on the symbols, the watches then resolve against them, and the device list reads
// its names from them last.
void TFormWatch::SensorConnected(ISensor &sender, bool online)
{
    TFormSensor::SensorConnected(sender, online);
    if (!online || sender.GetNum() != snMain)
        return;
    try {
        // A failure to set the build is shown and the rest goes on, so the device list is filled
        // either way.
        FSymbols.SetBuild(Model().Version().SoftBuild);
    } catch (...) {
        ShowError(std::current_exception());
    }
    // The watches follow the box's build; their rows show what they name now.
    if (FWatchList->Resolve())
        for (int index = 0; index < FWatchList->Count(); ++index)
            ShowRow(index);
    FillDevices();
    UpdateMenu();
}

void TFormWatch::FillDevices()
{
    const TBoxCapabilities box = Model().Capabilities();
    {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchDevice->clear();
        FDeviceList.clear();
        // FDeviceList and the combo grow in step, so a combo index also finds its device.
        for (const TDeviceEntry &entry : DeviceEntries)
            if (box.Has(entry.Feature)) {
                FWatchDevice->addItem(QString::fromLatin1(entry.Caption));
                FDeviceList.push_back(entry.Device);
            }
    }
    SetDevice(box.Has(featureConfBluetooth) ? devConf3 : devData);
}

// A device the box does not offer falls back to the first entry, an empty list to -1.
// DeviceChanged is called directly, so the fields are reset even if the index stays the same.
void TFormWatch::SetDevice(TSymbDevice device)
{
    const auto it = std::find(FDeviceList.begin(), FDeviceList.end(), device);
    {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchDevice->setCurrentIndex(it == FDeviceList.end() ? (FDeviceList.empty() ? -1 : 0)
                                                              : int(it - FDeviceList.begin()));
    }
    DeviceChanged();
}

void TFormWatch::DeviceChanged()
{
    const TSymbDevice device = Device();
    {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchAddr->clear();
        if (!FDeviceList.empty()) {
            QStringList names;
            FSymbols.ToStrings(device, names);
            FWatchAddr->addItems(names);
        }
        // Filling an empty combo selects its first item, so the text is emptied after the names
        // are added.
        FWatchAddr->setEditText(QString());
        FWatchOffset->setValue(0);
        FWatchOffset->setEnabled(IsMemory(device));
    }
    SetAddrHints(device);
    // The AddrChanged calls skipped inside the block are made up for once here.
    AddrChanged();
}

void TFormWatch::SetAddrHints(TSymbDevice device)
{
    if (IsMemory(device)) {
        FWatchAddr->setToolTip(Tr("Symbolname oder Adresse (Hex)"));
        FWatchResult->setToolTip(Tr("Symbol Adresse + Offset"));
    } else if (device == devPorts) {
        FWatchAddr->setToolTip(Tr("Symbolname oder Portnummer"));
        FWatchResult->setToolTip(Tr("Portnummer"));
    } else {
        FWatchAddr->setToolTip(Tr("Symbolname oder Parameter-Nummer mit Index (Dez)"));
        FWatchResult->setToolTip(Tr("Parameter-Nummer und -Index"));
    }
}

void TFormWatch::AddrChanged()
{
    if (FUpdating)
        return;
    const QString text = FWatchAddr->currentText().trimmed();
    Action(QStringLiteral("ActionWatchAdd")).setEnabled(!text.isEmpty() && !FDeviceList.empty());
    TSymbolPtr symbol;
    // A known symbol brings its own length, anything else starts with one byte. The old offset
    // belonged to the old address and goes back to 0.
    const bool found = !text.isEmpty() && FSymbols.Find(text, Device(), symbol);
    {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchLen->setValue(found ? std::max(1, int(symbol->Size())) : 1);
        FWatchOffset->setValue(0);
    }
    OffsetChanged();
}

void TFormWatch::AddrLeft()
{
    const QString text = FWatchAddr->currentText().trimmed();
    if (text.isEmpty() || FDeviceList.empty())
        return;
    QString shown;
    TSymbolPtr symbol;
    bool whole = false;
    // A symbol name wins over a number, so a text like ADC that could be both is taken as the
    // symbol; without a match 1f becomes 001F.
    if (FSymbols.Find(text, Device(), symbol))
        shown = symbol->Name();
    else if (const std::uint32_t address = text.toUInt(&whole, 16); whole)
        shown = HexAddress(address, 4);
    // The same place under its proper name: offset and length stay as they are.
    if (!shown.isEmpty() && shown != FWatchAddr->currentText()) {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchAddr->setEditText(shown);
    }
}

void TFormWatch::OffsetChanged()
{
    if (FUpdating)
        return;
    const QString text = FWatchAddr->currentText().trimmed();
    if (text.isEmpty() || FDeviceList.empty()) {
        FWatchResult->clear();
        return;
    }
    // This watch gets no row; it serves only to work out the address text and the size, which then
    // replaces the length entered.
    const auto trial =
        FWatchList->New(text, Device(), unsigned(FWatchLen->value()), std::uint32_t(FWatchOffset->value()));
    QScopedValueRollback quiet(FUpdating, true);
    FWatchResult->setText(trial->AddrString());
    FWatchLen->setValue(std::max(1, int(trial->Symbol().Size())));
}

void TFormWatch::AddWatch()
{
    const QString text = FWatchAddr->currentText().trimmed();
    if (text.isEmpty() || FDeviceList.empty())
        return;
    const auto item =
        FWatchList->Add(text, Device(), unsigned(FWatchLen->value()), std::uint32_t(FWatchOffset->value()));
    {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchAddr->setEditText(item->Symbol().Name());
    }
    // Add can give back a watch that is already listed. With three rows, an index of 1 is such a
    // repeat and its row is selected; a new watch has index 3, for which the row is added next.
    const int index = FWatchList->IndexOf(*item);
    if (index < FList->topLevelItemCount()) {
        FList->setCurrentItem(FList->topLevelItem(index));
        return;
    }
    new QTreeWidgetItem(FList);
    ShowRow(index);
    ReadRow(*item);
    UpdateMenu();
}

// Leaves the value column alone, so a resolved watch keeps its old text until its read returns.
void TFormWatch::ShowRow(int index)
{
    const TWatchItem &item = FWatchList->Item(index);
    QTreeWidgetItem *row = FList->topLevelItem(index);
    row->setText(colName, item.Symbol().Name());
    row->setText(colOffset, QString::number(item.Offset()));
}

void TFormWatch::ShowValue(const TWatchItem &item)
{
    // Looked up at the time of the call, since a row may have moved up between a read and its
    // answer.
    const int index = FWatchList->IndexOf(item);
    if (index >= 0)
        FList->topLevelItem(index)->setText(colValue, item.AsString());
}

void TFormWatch::ReadRow(TWatchItem &item)
{
    if (!Model().Online())
        return;
    // A removed watch never calls back, so the item is still there when this runs.
    item.ReadData([this, &item] { ShowValue(item); });
}

void TFormWatch::ReadAll()
{
    if (!Model().Online())
        return;
    // Resolve comes before the reads, so that they go to the places the watches name now; names
    // and offsets are rewritten only if it returns true.
    if (FWatchList->Resolve())
        for (int index = 0; index < FWatchList->Count(); ++index)
            ShowRow(index);
    for (int index = 0; index < FWatchList->Count(); ++index)
        ReadRow(FWatchList->Item(index));
}

TWatchItem *TFormWatch::Selected() const
{
    QTreeWidgetItem *row = FList->currentItem();
    // A tree can keep a current row while nothing is selected, so both are asked for; the index
    // check covers a row without a watch.
    if (!row || !row->isSelected())
        return nullptr;
    const int index = FList->indexOfTopLevelItem(row);
    return index >= 0 && index < FWatchList->Count() ? &FWatchList->Item(index) : nullptr;
}

void TFormWatch::RowSelected()
{
    // The menu is updated before the early return so that losing the selection disables its
    // actions as well.
    UpdateMenu();
    const TWatchItem *item = Selected();
    if (!item)
        return;
    // Comes before the fields are filled, since SetDevice empties them.
    if (item->Key().Device != Device())
        SetDevice(item->Key().Device);
    QScopedValueRollback quiet(FUpdating, true);
    FWatchAddr->setEditText(item->Symbol().Name());
    FWatchLen->setValue(std::max(1, int(item->Symbol().Size())));
    FWatchResult->setText(item->AddrString());
    FWatchOffset->setValue(int(item->Offset()));
    Action(QStringLiteral("ActionWatchAdd")).setEnabled(true);
}

void TFormWatch::DeleteWatch()
{
    QTreeWidgetItem *row = FList->currentItem();
    const int index = row ? FList->indexOfTopLevelItem(row) : -1;
    if (index < 0)
        return;
    // Watch and row go at the same index to keep both lists in step; takeTopLevelItem only
    // detaches the row, which delete then frees.
    FWatchList->Delete(index);
    delete FList->takeTopLevelItem(index);
    UpdateMenu();
}

void TFormWatch::DeleteAll()
{
    FList->clear();
    FWatchList->Clear();
    UpdateMenu();
}

// Treats the watch's number as a pointer and fills the entry fields with its target; the user
// still has to add it. Two bytes are an MCU pointer, while other sizes CanLink accepts point into
// devRAM and read as five hex digits.
void TFormWatch::FollowLink()
{
    const TWatchItem *item = Selected();
    if (!item || !IsMemory(item->Symbol().Device()) || !item->CanLink())
        return;
    const std::uint32_t address = item->Number();
    QString name;
    std::uint32_t offset = 0;
    int length = 2;
    if (item->Symbol().Size() == 2) {
        // F780 goes to devData, F77F still to devCode. SetDevice empties the fields, so it has to
        // run before they are filled.
        SetDevice(address > LastCodeAddress ? devData : devCode);
        TSymbolPtr symbol;
        // A pointer into the middle of a symbol is shown as symbol plus offset: target F804 with a
        // symbol at F800 gives offset 4 and asks for 2 bytes; an exact hit asks for the symbol's
        // whole size.
        if (FSymbols.FindAddrRange(address, symbol)) {
            name = symbol->Name();
            offset = address - symbol->Address();
            length = offset != 0 ? 2 : std::max(1, int(symbol->Size()));
        } else {
            name = HexAddress(address, 4);
        }
    } else {
        SetDevice(devRAM);
        name = HexAddress(address, 5);
    }
    {
        QScopedValueRollback quiet(FUpdating, true);
        FWatchAddr->setEditText(name);
        FWatchOffset->setValue(int(offset));
        FWatchLen->setValue(length);
    }
    OffsetChanged();
    Action(QStringLiteral("ActionWatchAdd")).setEnabled(true);
}

void TFormWatch::ShowDump()
{
    const TWatchItem *item = Selected();
    if (!item)
        return;
    // Each call opens a window of its own, which frees itself on closing. It shows the bytes the
    // watch holds already; no read is started.
    auto *dump = new TFormHexDump(this);
    dump->setWindowFlag(Qt::Window);
    dump->setAttribute(Qt::WA_DeleteOnClose);
    dump->setObjectName(QStringLiteral("WatchDump"));
    dump->setWindowTitle(Tr("Speicherauszug %1").arg(item->Symbol().Name()));
    dump->SetAddress(qint32(item->Symbol().Address() + item->Offset()));
    dump->HexDump()->SetData(item->Data());
    dump->show();
}

void TFormWatch::EditWatch()
{
    TWatchItem *item = Selected();
    if (!item)
        return;
    if (TFormDebugEdit::Edit(this, *item)) {
        // The editor has only changed the number held in the watch, so the box gets it here.
        item->WriteData();
        ShowValue(*item);
    }
}

void TFormWatch::UpdateMenu()
{
    const TWatchItem *item = Selected();
    const bool online = Model().Online();
    const unsigned size = item ? item->Symbol().Size() : 0;
    Action(QStringLiteral("ActionWatchDel")).setEnabled(item != nullptr);
    Action(QStringLiteral("ActionWatchDump")).setEnabled(online && item);
    // The conditions repeat those at the top of FollowLink, so both have to change together.
    Action(QStringLiteral("ActionWatchLink"))
        .setEnabled(item && IsMemory(item->Symbol().Device()) && item->CanLink());
    // The same 1 to 4 bytes SetWatch insists on in the editor, which raises for other sizes.
    Action(QStringLiteral("ActionWatchEdit")).setEnabled(online && item && size >= 1 && size <= 4);
    Action(QStringLiteral("ActionWatchDelAll")).setEnabled(FList->topLevelItemCount() > 0);
}

void TFormWatch::IntervalChanged(int milliseconds)
{
    // The model only learns a coarse rate; the exact interval is read from the spin box in
    // SetSensor.
    Model().SetUpdInterval(TickRateFor(milliseconds));
}
