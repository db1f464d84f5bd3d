#pragma once

#include "app/main/Main.Messages.h"
#include "measurement/Rule.Types.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QTreeWidget;
class TRows;

// One line of the details: its caption and one cell per box slot, slot 1 first; a slot without the
// value (absent, or the line does not apply to its box) has an empty cell.
struct TDetailsLine
{
    QString Caption;
    QStringList Cells;
};

// The box data of every present slot of a measurement, line by line in the order the lines first
// appear. What the records of the box of slot 1 hold (TRecordDetails, by each slot's firmware build)
// decides the lines and the texts of sample rate and increment for all slots; forces and stiffness are
// shown in the units of each slot's own standard.
std::vector<TDetailsLine> DetailsLines(const TSen &sen, const TRows &rows);

// The window "Details": the box data of the sensor slots of the main window's measurement, one
// column per slot. It fills itself from the measurement it is made with and whenever the main window
// reports a change of its measurement. Freed on close; main thread only.
class TFormSenData : public QWidget, public IMeasView
{
    Q_OBJECT

public:
    TFormSenData(QWidget *owner, TMeas &meas);

    QTreeWidget *ListView() const { return FListView; }

    void UpdateMeas(TMeas &meas) override;

private:
    void FitToLines();

    QTreeWidget *FListView;
};
