#pragma once

#include "app/options/PlugIn.Switches.h"

#include <QDialog>

class QTableWidget;

// The list of the program's plug-ins: number, name and version, one row each below the header, in the
// host's order. Registered as "Plugin"; frees itself when closed. Main thread only.
class TFormPlugIn : public QDialog
{
    Q_OBJECT

public:
    TFormPlugIn(const QList<TPlugInSwitch> &plugIns, QWidget *parent = nullptr);

    QTableWidget *StringGrid() const { return FStringGrid; }

private:
    QTableWidget *FStringGrid;
};
