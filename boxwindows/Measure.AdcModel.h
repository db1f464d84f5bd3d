#pragma once

#include "boxwindows/Measure.Model.h"

#include <functional>
#include <optional>

// The box's ADC scaling: the coefficients of zero and of full scale.
struct TAdcScaling
{
    int ZeroScale = 0;
    int FullScale = 0;
};

// The full-scale coefficient that brings the averaged raw value rohMittel to the target soll, from the
// coefficient fullScale in force. None while the raw value is too small (3200 or less) to scale from or
// when the result lies outside what the converter takes (above 100000 and below 2^24).
std::optional<int> ProposedFullScale(int soll, double rohMittel, int fullScale);

// The model of the diagnosis window: the live measuring model with the box's ADC scaling, read again a
// few ticks after every calibration and every start of a measuring mode, and the stored full-scale
// coefficient. Every ADC access needs a box that can be configured; without, nothing is written and the
// values read are 0.
class TMeasAdcModel : public TMeasureModel
{
public:
    using TOnUpdScaling = std::function<void(TAdcScaling scaling)>;

    TMeasAdcModel(ISensorForm &form, TOptions &options);

    void SetOnUpdScaling(TOnUpdScaling handler) { FOnUpdScaling = std::move(handler); }

    // Tasks: the current full-scale coefficient; the stored one, which becomes the current one too; the
    // stored one cleared.
    void SetFullScale(int value);
    void SetStoredFS(int value);
    void DisableFS();
    // Task: reads the stored coefficient and hands it to update on the main thread.
    void GetStoredFS(std::function<void(int value)> update);

    void Command(TAnweisung value) override;
    void HandleTicker(ISensor &sender) override;
    void SensorEvent(ISensor &sender, TModus mode, TModus lastMode) override;
    QString GetModelName() const override;

private:
    // ADC registers of the box.
    enum TAdcRegister
    {
        arZeroScale = 2,
        arFullScale = 3,
        arStoredFS = 4
    };

    void WriteAdc(std::initializer_list<std::pair<TAdcRegister, int>> values);
    void ReadScaling();

    // Ticks until the scaling is read again; 0: not pending.
    std::atomic<int> FGetScaleDelay{0};
    TOnUpdScaling FOnUpdScaling;
};
