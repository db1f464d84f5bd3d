#pragma once

#include "foundation/dde/DDE.Item.h"

class TDdeMgr;
class TDdeServerConv;

// The program's DDE topic "System" with its eight items, through which other programs (a test rig, a
// line controller, a script) drive the measuring window and name the next measurement:
//   Version       the program's short version text;
//   Measuring     a command word for the measuring window, poked by clients;
//   MeasState     the measuring window's box mode, the rating "Ok" or "Nok" of its result, or "Close"
//                 while no measuring window is open;
//   ObjectName    the object of the next measurement filed, poked by clients and taken by the filing;
//   SerialNumber  its series text, likewise;
//   Force         the peak force of the last result;
//   Saved         "F" while the box measures, "T" once it is ready again after a result;
//   Error         the answer to the last command: empty when accepted, else why not.
// Never shown. The main window makes the one of the program in its deferred start and keeps it till
// it ends, and hands it to its naming of uploads; the program hands it to the box windows. The
// measuring window takes over the commands while it is open and gives them back through
// Finish. The server must outlive the form. Main thread only.
class TFormDDE
{
public:
    explicit TFormDDE(TDdeMgr &server);
    ~TFormDDE();
    TFormDDE(const TFormDDE &) = delete;
    TFormDDE &operator=(const TFormDDE &) = delete;

    TDdeServerConv &System() const { return Version.ServerConv(); }

    // The poke handler of Measuring while no measuring window takes the commands.
    void MeasuringPokeData(TDdeServerItem &item);
    // A measuring window closes: the commands come back here, MeasState becomes "Close" for all to see,
    // and the other items, Version aside, are emptied quietly.
    void Finish();

    TDdeServerItem Version;
    TDdeServerItem Measuring;
    TDdeServerItem MeasState;
    TDdeServerItem ObjectName;
    TDdeServerItem SerialNumber;
    TDdeServerItem Force;
    TDdeServerItem Saved;
    TDdeServerItem Error;

private:
    void TakeCommands();
};
