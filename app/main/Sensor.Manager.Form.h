#pragma once

#include "box/protocol/Sensor.DeviceItem.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The device manager window "Gerätemanager": the system's devices of one kind (USB, Bluetooth LE,
// serial ports, FTDI chips) with name and description, and the properties of the selected one. It
// reports the devices anew when it is shown, when another kind is chosen, on "Aktualisieren", and when
// told that the system's devices changed while it is visible. The program hands it the system's report
// and tells it of device changes, which come from the transport layer; registered there as "DevMan".
// Main thread only.
class TFormDeviceManager : public QWidget
{
    Q_OBJECT

public:
    // The devices of one kind, as the system reports them.
    using TReporter = std::function<std::vector<std::unique_ptr<TDeviceItem>>(TDeviceType type)>;

    // reporter: the devices of a kind, the system's in the program.
    TFormDeviceManager(QWidget *parent, TReporter reporter);
    ~TFormDeviceManager() override;

    void Refresh();
    // The system's devices changed: a visible window reports them anew.
    void DeviceChanged();
    // The properties of the device in that row of the list; none for no row.
    void ShowDetails(int row);

    QButtonGroup *RadioGroupDevice() const { return FRadioGroupDevice; }
    QListWidget *ControlListDevice() const { return FControlListDevice; }
    QTreeWidget *ListView() const { return FListView; }
    QPushButton *ButtonRefresh() const { return FButtonRefresh; }
    const std::vector<std::unique_ptr<TDeviceItem>> &Devices() const { return FDevices; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TReporter FReporter;
    std::vector<std::unique_ptr<TDeviceItem>> FDevices;
    QButtonGroup *FRadioGroupDevice;
    QListWidget *FControlListDevice;
    QTreeWidget *FListView;
    QPushButton *FButtonRefresh;
};
