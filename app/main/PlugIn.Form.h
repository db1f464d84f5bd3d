#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QTableWidget;

// What the plug-in list shows of one plug-in.
struct TPlugInEntry
{
    QString Name;
    QString Version;
};

// The list of the loaded plug-ins: number, name and version, one row each below the header. Registered
// as "Plugin"; frees itself when closed. Main thread only.
class TFormPlugIn : public QDialog
{
    Q_OBJECT

public:
    TFormPlugIn(const std::vector<TPlugInEntry> &plugIns, QWidget *parent = nullptr);

    QTableWidget *StringGrid() const { return FStringGrid; }

private:
    QTableWidget *FStringGrid;
};
