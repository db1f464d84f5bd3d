/*
 * Adds the ADC coefficients of the box to the live measuring model and works out a new full-scale
 * coefficient from an averaged raw value. Reads and writes of the coefficients log in to the
 * configuration of the main box, the writes as tasks. A new full scale, a calibration command or
 * the start of a measuring mode sets a countdown, which the ticker runs down; at zero the scaling
 * is read and handed to the form's handler.
 */
#include "boxwindows/Measure.AdcModel.h"

#include "box/drivers/Sensor.API.h"
#include "box/service/Sensor.Service.h"

#include <cmath>

namespace {
// The box has settled into a new scaling after this many ticks.
constexpr int ScaleDelay = 4;
} // namespace

std::optional<int> ProposedFullScale(int soll, double rohMittel, int fullScale)
{
    // Written as a negation so that a NaN mean is turned away as well.
    if (!(rohMittel > 3200.0))
        return std::nullopt;
    // With soll 20000, a mean of 16000 and 4000000 in force, c is 5000000.
    const double c = double(soll) / rohMittel * double(fullScale);
    if (!(c > 100000.0 && c < 16777216.0))
        return std::nullopt;
    return int(std::lround(c));
}

TMeasAdcModel::TMeasAdcModel(ISensorForm &form, TOptions &options) : TMeasureModel(form, options)
{}

QString TMeasAdcModel::GetModelName() const
{
    return QStringLiteral("Measure ADC");
}

void TMeasAdcModel::WriteAdc(std::initializer_list<std::pair<TAdcRegister, int>> values)
{
    // The values are copied into a vector because the array behind an initializer_list does not
    // outlive the call, while the task may run later.
    AddTask([this, writes = std::vector(values)] {
        if (!Capabilities().Has(featureConfig))
            return;
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        for (const auto &[reg, value] : writes)
            config->SetAdcCal(reg, value);
    });
}

void TMeasAdcModel::SetFullScale(int value)
{
    WriteAdc({{arFullScale, value}});
    FGetScaleDelay = ScaleDelay;
}

void TMeasAdcModel::SetStoredFS(int value)
{
    WriteAdc({{arStoredFS, value}, {arFullScale, value}});
}

void TMeasAdcModel::DisableFS()
{
    WriteAdc({{arStoredFS, 0}});
}

void TMeasAdcModel::GetStoredFS(std::function<void(int value)> update)
{
    if (!Capabilities().Has(featureConfig)) {
        // Without a configurable box no task is added: update runs at once, inside this call.
        update(0);
        return;
    }
    AddTask([this, update = std::move(update)] {
        int value = 0;
        {
            auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
            value = config->GetAdcCal(arStoredFS);
        }
        // The login ends with the block above, so the box is not held while the form's handler
        // runs.
        WithForm([&update, value](ISensorForm &) { update(value); });
    });
}

void TMeasAdcModel::Command(TAnweisung value)
{
    TMeasureModel::Command(value);
    if (value == cmCalib || value == cmCalibZS || value == cmCalibFS)
        FGetScaleDelay = ScaleDelay;
}

void TMeasAdcModel::HandleTicker(ISensor &sender)
{
    TMeasureModel::HandleTicker(sender);
    // A delay of 4 leads to a read on the fourth tick. Without a handler the countdown still runs
    // out, but nothing is read.
    if (FGetScaleDelay > 0 && --FGetScaleDelay == 0 && FOnUpdScaling)
        ReadScaling();
}

void TMeasAdcModel::ReadScaling()
{
    TAdcScaling scaling;
    if (Capabilities().Has(featureConfig)) {
        auto config = Server().Login<IConfig>(*this, snMain, ltConfig);
        scaling.ZeroScale = config->GetAdcCal(arZeroScale);
        scaling.FullScale = config->GetAdcCal(arFullScale);
    }
    WithForm([this, scaling](ISensorForm &) { FOnUpdScaling(scaling); });
}

void TMeasAdcModel::SensorEvent(ISensor &sender, TModus mode, TModus lastMode)
{
    TMeasureModel::SensorEvent(sender, mode, lastMode);
    if (mode == smThreshold || mode == smLong || mode == smAuto)
        FGetScaleDelay = ScaleDelay;
}
