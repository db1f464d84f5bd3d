#pragma once

#include <QStringList>

// The keys held down at start. Shift alone starts without the saved window layout; Shift and Ctrl
// together start safely: no options, no language switch, no layout, no customisations.
struct TStartupKeys
{
    bool Shift = false;
    bool Ctrl = false;

    TStartupKeys operator|(const TStartupKeys &other) const
    {
        return {Shift || other.Shift, Ctrl || other.Ctrl};
    }
};

// The command line's stand-in for the keys where the keyboard cannot be read (remote sessions,
// Wayland): "-SafeStart" as Shift, "-SafeStart=Full" as Shift and Ctrl.
TStartupKeys StartupKeysFromCommandLine(const QStringList &arguments);
