#pragma once

#include "boxwindows/Sensor.Form.h"
#include "servicetools/Debugger.Symbols.h"

#include <QHash>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TWatchItem;
class TWatchList;
class TWatchModel;

// The watch window ("Überwachung", registered as "Watch"): the technician picks a memory of the main
// box, names a symbol or an address with an offset and a length, and adds it as a watch. The watches are
// read on demand or cyclically; a value of 1 to 4 bytes is changed through the dialog "DbgEdit"; a
// pointer's value is followed to the symbol it points into; a watch's bytes are shown as a dump.
//
// The list's rows are the watch list's items in the same order. Reads and writes run as the watches'
// tasks; a watch reads again only after its last read has come back, however short the interval. Made
// by New<TFormWatch>. Main thread only.
class TFormWatch : public TFormSensor
{
    Q_OBJECT

public:
    // symbols: the table the watches are named by; it follows the firmware build of the box.
    explicit TFormWatch(QWidget *owner, TSymbols &symbols = TSymbols::Instance());
    ~TFormWatch() override;

    TWatchModel &WatchModel() const;
    TWatchList &Watches() const { return *FWatchList; }
    // An action by its name ("ActionWatchAdd", "ActionWatchEdit", ...); raises when there is none.
    QAction &Action(const QString &name) const;
    QComboBox &DeviceCombo() const { return *FWatchDevice; }
    QComboBox &AddrCombo() const { return *FWatchAddr; }
    QSpinBox &OffsetEdit() const { return *FWatchOffset; }
    QSpinBox &LenEdit() const { return *FWatchLen; }
    QLineEdit &ResultEdit() const { return *FWatchResult; }
    QSpinBox &IntervalEdit() const { return *FWatchInterval; }
    QCheckBox &ActiveCheck() const { return *FWatchActive; }
    QTreeWidget &List() const { return *FList; }
    QMenu &WatchMenu() const { return *FWatchMenu; }
    // The memory the controls name; devMCU when the box offers none.
    TSymbDevice Device() const;

    // ISensorForm
    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;

protected:
    std::shared_ptr<TSensorModel> CreateModel() override;
    void Init() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildEntry();
    void BuildList();
    QAction *MakeAction(const char *name, const QString &caption, const QString &hint);
    void FillDevices();
    void SetDevice(TSymbDevice device);
    void DeviceChanged();
    void AddrChanged();
    void AddrLeft();
    void OffsetChanged();
    void SetAddrHints(TSymbDevice device);
    void AddWatch();
    void ReadRow(TWatchItem &item);
    void ReadAll();
    void ShowRow(int index);
    void ShowValue(const TWatchItem &item);
    void RowSelected();
    void DeleteWatch();
    void DeleteAll();
    void FollowLink();
    void ShowDump();
    void EditWatch();
    void UpdateMenu();
    void IntervalChanged(int milliseconds);
    // The selected row's watch; nullptr without a selection.
    TWatchItem *Selected() const;

    TSymbols &FSymbols;
    std::vector<TSymbDevice> FDeviceList;
    std::unique_ptr<TWatchList> FWatchList;
    std::uint32_t FWatchTime = 0;
    // Set while the window itself changes its entry controls, so their change handlers stay quiet.
    bool FUpdating = false;

    QHash<QString, QAction *> FActions;
    QComboBox *FWatchDevice = nullptr;
    QComboBox *FWatchAddr = nullptr;
    QSpinBox *FWatchOffset = nullptr;
    QSpinBox *FWatchLen = nullptr;
    QLineEdit *FWatchResult = nullptr;
    QSpinBox *FWatchInterval = nullptr;
    QCheckBox *FWatchActive = nullptr;
    QTreeWidget *FList = nullptr;
    QMenu *FWatchMenu = nullptr;
};
