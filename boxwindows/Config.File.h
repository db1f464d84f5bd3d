#pragma once

#include "boxwindows/Config.Params.h"

class TIniFileX;
class TSensorParam;

// A box configuration as a configuration file (ini form): the sections "Standard", "Limits", "BoxID",
// "SensorID", "Extended", "Sensor" and, for the newer model, "Blue", with the keys of the
// configuration window's controls. Forces are in the standard's unit, times in seconds, as the window
// shows them.
class TConfigFile
{
public:
    TConfigFile() = delete;

    // Writes the configuration into the sections; the file's other sections stay. A limit that is not set
    // and the support points beyond the calibration's count are not written.
    static void Save(const TParams &params, bool blue, TIniFileX &ini);

    // The configuration of a file over base: what the file does not name keeps base's value; the
    // measurement count is never taken. An older file's section "Cal" counts as "Sensor"; the file itself
    // is never written. Every value is checked before it is taken: a standard the program does not
    // have, a value that is no number or lies outside its control's range, a code the box model (codes)
    // does not know raise EConvertError or ERangeError with a German message, and nothing is taken.
    static TParams Load(TIniFileX ini, const TParams &base, const TSensorParam &codes);
};
