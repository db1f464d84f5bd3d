#pragma once

#include "boxwindows/Sensor.Model.h"
#include "boxwindows/tests/BoxRig.h"
#include "servicetools/Debugger.Symbols.h"
#include "servicetools/tests/BoxRam.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A debugger window as its model reaches it: what the model tells it, recorded.
class DebugForm : public ISensorForm
{
public:
    void SetSensor(ISensor &) override {}
    void SensorConnected(ISensor &, bool online) override { Online = online; }
    void SensorEvent(ISensor *, TModus, TModus) override {}
    void ProgressBegin(int volume) override { Volumes.push_back(volume); }
    void ProgressEnd() override { ++Ends; }
    void Progress(int position) override { Positions.push_back(position); }
    void Done() override { ++Dones; }
    void SetPanelText(TSensorNum, const QString &) override {}
    void ShowBattery(bool, uint8_t) override {}
    void ShowStatus(const ESensor &) override {}
    void ShowError(const std::exception_ptr &error) override;
    void ProcessMessages() override;
    void Shutdown() override {}
    void Restart() override {}

    bool Online = false;
    std::vector<int> Volumes;
    std::vector<int> Positions;
    int Ends = 0;
    int Dones = 0;
    QStringList Errors;
};

// An older box played by the fake box over a pseudo-terminal, with its memories open to direct access
// (the firmware's access code is set) and a model of class M at its main slot.
class DebugRig
{
public:
    DebugRig();
    ~DebugRig();
    DebugRig(const DebugRig &) = delete;
    DebugRig &operator=(const DebugRig &) = delete;

    // Registers the model and waits until the box is online for it.
    template <class M, class... A>
    std::shared_ptr<M> Open(A &...args)
    {
        auto model = TSensorModel::Make<M>(form, args...);
        m_model = model;
        WaitOnline();
        return model;
    }
    // Waits until the model has collected every task (the window's tick does that).
    bool Settle();

    BoxRig rig{BoxRig::bkOlder};
    TBoxRam ram{rig.box};
    DebugForm form;

private:
    void WaitOnline();

    std::shared_ptr<TSensorModel> m_model;
};

// The program's own symbol description, with a firmware folder that holds no symbol list (one may be
// written into it before a build is set). The registry names the folder: temporary hives must exist.
class EmbeddedSymbols
{
public:
    EmbeddedSymbols();

    // The record of one entry of the table of contents ("Toc" in RAM) of build 71.
    const TType &Entry();

    QTemporaryDir firmware;
    TSymbols symbols;
};
