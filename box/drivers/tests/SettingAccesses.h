#pragma once

#include "box/drivers/Sensor.API.h"

#include <functional>
#include <string>
#include <vector>

// Each setter and getter of the settings that every driver offers, called once through the capability
// the driver hands out, with a value that every model takes. For the tests that go through all of them
// on one model.
struct TSettingAccess
{
    std::string Name;
    std::function<void(ISensor &)> Run;
};

inline std::vector<TSettingAccess> SettingAccesses()
{
    TCalib calib;
    calib.Count = 3;
    calib.Raw = {0, 10000, 20000};
    calib.Force = {0, 8000, 16100};
    const auto measure = [](ISensor &sensor) { return sensor.Interface<IMeasure>(); };
    const auto setup = [](ISensor &sensor) { return sensor.Interface<ISetup>(); };
    const auto cal = [](ISensor &sensor) { return sensor.Interface<ICalib>(); };
    return {
        {"SetMessart", [=](ISensor &s) { measure(s)->SetMessart(1); }},
        {"GetMessart", [=](ISensor &s) { measure(s)->GetMessart(); }},
        {"SetReihung", [=](ISensor &s) { measure(s)->SetReihung(rTriple); }},
        {"GetReihung", [=](ISensor &s) { measure(s)->GetReihung(); }},
        {"MemoryFull", [=](ISensor &s) { measure(s)->MemoryFull(); }},
        {"MeasIndex", [=](ISensor &s) { measure(s)->MeasIndex(); }},
        {"Has5Points", [=](ISensor &s) { cal(s)->Has5Points(); }},
        {"GetPointCount", [=](ISensor &s) { cal(s)->GetPointCount(); }},
        {"SetCalib", [=](ISensor &s) { cal(s)->SetCalib(calib); }},
        {"GetCalib", [=](ISensor &s) { cal(s)->GetCalib(); }},
        {"SetCalDate",
         [=](ISensor &s) {
             cal(s)->SetCalDate({2024, 2, 29});
         }},
        {"GetCalDate", [=](ISensor &s) { cal(s)->GetCalDate(); }},
        {"SetCalTime", [=](ISensor &s) { cal(s)->SetCalTime(24); }},
        {"GetCalTime", [=](ISensor &s) { cal(s)->GetCalTime(); }},
        {"SetLimits",
         [=](ISensor &s) {
             setup(s)->SetLimits({800, 900, 1600, 3200, 0});
         }},
        {"GetLimits", [=](ISensor &s) { setup(s)->GetLimits(); }},
        {"SetTimings",
         [=](ISensor &s) {
             setup(s)->SetTimings({2500, 250, 500, 0});
         }},
        {"GetTimings", [=](ISensor &s) { setup(s)->GetTimings(); }},
        {"SetBoxID",
         [=](ISensor &s) {
             setup(s)->SetBoxID({50, 1, 0, 1000});
         }},
        {"SetSensorID",
         [=](ISensor &s) {
             setup(s)->SetSensorID({99, 2, 0, 2000});
         }},
        {"GetSensorID", [=](ISensor &s) { setup(s)->GetSensorID(); }},
        {"SetMessKonfig",
         [=](ISensor &s) {
             setup(s)->SetMessKonfig({0, 8, 0, 0});
         }},
        {"GetMessKonfig", [=](ISensor &s) { setup(s)->GetMessKonfig(); }},
        {"SetStiffness", [=](ISensor &s) { setup(s)->SetStiffness(25); }},
        {"GetStiffness", [=](ISensor &s) { setup(s)->GetStiffness(); }},
        {"GetPreload", [=](ISensor &s) { setup(s)->GetPreload(); }},
    };
}

// The steps that the counting pass of a configuration transaction counts for one access, and the steps
// that the access then takes in the real pass.
struct TPassSteps
{
    int Counted = 0;
    int Stepped = 0;
};

inline TPassSteps PassSteps(ISensor &sensor, const TSettingAccess &access)
{
    ISetup &setup = *sensor.Interface<ISetup>();
    TPassSteps steps;
    sensor.SetOnConfig([&steps](int) { ++steps.Stepped; });
    setup.PrepareConfig();
    access.Run(sensor);
    steps.Counted = setup.ConfigCount();
    setup.BeginSetConfig(true);
    access.Run(sensor);
    setup.EndSetConfig();
    setup.EndConfig();
    sensor.SetOnConfig({});
    return steps;
}
