/*
 * Turns the calls a model makes through ISensorForm into public counters, flags and lists that a
 * test can read afterwards, while calls with an empty body leave no trace.
 */
#pragma once

#include "box/protocol/Sensor.Errors.h"
#include "boxwindows/Sensor.Model.h"

#include <QCoreApplication>
#include <QStringList>

#include <utility>
#include <vector>

// A window that records what its model tells it.
class RecordingForm : public ISensorForm
{
public:
    void SetSensor(ISensor &) override { ++Ticks; }
    // Keeps just the latest state, so a drop and reconnect between two looks goes unnoticed.
    void SensorConnected(ISensor &, bool online) override { Online = online; }
    void SensorEvent(ISensor *, TModus, TModus) override {}
    void ProgressBegin(int) override {}
    void ProgressEnd() override {}
    void Progress(int position) override { Positions.push_back(position); }
    void Done() override {}
    void SetPanelText(TSensorNum, const QString &) override {}
    void ShowBattery(bool lowBat, uint8_t level) override { Batteries.push_back({lowBat, level}); }
    void ShowStatus(const ESensor &error) override { Statuses.push_back(error.message()); }
    void ShowError(const std::exception_ptr &error) override
    {
        Errors.push_back(ExceptionMessage(*ExceptionOf(error)));
    }
    // Pending Qt events run inside this call, so their handlers may add records before it returns.
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void Shutdown() override {}
    void Restart() override {}

    int Ticks = 0;
    bool Online = false;
    // The lists grow in order of arrival and are not emptied here; to check a single step, clear
    // them or note their size first.
    std::vector<int> Positions;
    std::vector<std::pair<bool, uint8_t>> Batteries;
    QStringList Statuses;
    QStringList Errors;
};
