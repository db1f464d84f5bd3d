#pragma once

class QString;
class QWidget;

// Makes the window that switches the program's debug flags.
class TDebugFlagFactory
{
public:
    // A top-level window named name whose changes take effect in the flags in force at once; closing
    // it frees everything it made. Main thread only.
    static QWidget *CreateFlagForm(const QString &name);
};
