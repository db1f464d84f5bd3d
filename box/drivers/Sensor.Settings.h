#pragma once

#include "box/protocol/Sensor.Types.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <variant>

// The settings and readings that every box model offers through IMeasure, ICalib and ISetup. TSensor
// implements those interfaces once and hands each access to the model's two hooks (TSensor::WriteSetting,
// TSensor::ReadSetting) as one of these names with its value. A model keeps its own way of storing a
// setting (configuration parameters, the stream, the driver, the simulated box's fields) behind the hooks.
//
// Each setting has exactly one value type (TSettingType). Some go one way only: the box identity is only
// written; the memory state, the measurement index, the calibration capacity and the preload are only
// read.
enum TSetting : uint8_t
{
    setMessart,    // int: the measuring kind
    setReihung,    // TReihung: the measuring sequence
    setMemoryFull, // bool, read only
    setMeasIndex,  // TMessIndex, read only
    setHas5Points, // bool, read only: the box takes five calibration points instead of three
    setPointCount, // int, read only: the calibration points the box keeps
    setCalib,      // TCalib
    setCalDate,    // TDatum
    setCalTime,    // uint8_t: the calibration interval
    setLimits,     // TLimits
    setTimings,    // TTimes
    setBoxID,      // TId, write only
    setSensorID,   // TId
    setMessKonfig, // TMessKonfig
    setStiffness,  // int16_t
    setPreload     // int16_t, read only
};

// The value types of the settings, in the order of TSetting.
using TSettingTypes = std::tuple<int, TReihung, bool, TMessIndex, bool, int, TCalib, TDatum, uint8_t, TLimits,
                                 TTimes, TId, TId, TMessKonfig, int16_t, int16_t>;

template <TSetting S>
using TSettingType = std::tuple_element_t<S, TSettingTypes>;

// A setting's value on its way between TSensor and a model.
using TSettingValue = std::variant<bool, int, uint8_t, int16_t, TReihung, TMessIndex, TCalib, TDatum, TLimits,
                                   TTimes, TId, TMessKonfig>;

// The value of setting S, held as exactly its type: a literal or a promoted number would otherwise land in
// another alternative (12 is an int, not the uint8_t of a calibration interval).
template <TSetting S>
TSettingValue SettingValue(const TSettingType<S> &value)
{
    return TSettingValue(std::in_place_type<TSettingType<S>>, value);
}

// The value of setting S out of a TSettingValue; std::bad_variant_access when it holds another type.
template <TSetting S>
const TSettingType<S> &SettingOf(const TSettingValue &value)
{
    return std::get<TSettingType<S>>(value);
}
