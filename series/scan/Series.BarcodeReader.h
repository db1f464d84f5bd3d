#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "series/scan/Series.Scanner.h"

#include <QByteArray>
#include <QList>

#include <memory>

// The outcome of reading a scanner's list.
MORV_ENUM(TScanResult, srNoScanner, srEmpty, srDefect, srReady);

// Reads the scan list of the scanner there is and deletes used scans from it. Keeps its scanner until a
// device change finds it gone. Main thread only.
class TBarcodeReader
{
public:
    // What a device change did to the scanner.
    struct TDeviceChange
    {
        // The scanner there was has gone, or one was found where there was none.
        bool Changed = false;
        bool Lost = false;
    };

    explicit TBarcodeReader(TScanPlaces places = TScanPlaces::System());
    ~TBarcodeReader();

    // nullptr while there is no scanner.
    TScanner *Scanner() const { return FScanner.get(); }
    // The scans of the last ReadList; marking them Done is how assignments report what they used.
    TScanList &List() { return FList; }
    // Counts up whenever the scan list is emptied, so that users of its scans know they are gone.
    int ListVersion() const { return FListVersion; }

    // Finds and prepares a scanner when there is none, and reads its file: srNoScanner without scanner,
    // srDefect when a line is not in the scanner's layout (the list is then empty), srEmpty for a file
    // without scans or no file at all, srReady otherwise. A drive that refuses the inquiry while the
    // scanner is looked for raises EOSError.
    TScanResult ReadList();
    // With a scanner: it is lost (and let go) when no longer present. Without: one is looked for and
    // prepared (EOSError as in ReadList). Called on every device change of the system.
    TDeviceChange DeviceChange();
    // Deletes the lines of the used scans from the scanner's file, where the scanner allows it (debug
    // flag debugKeinScannerAbgleich: the file stays), and then empties the scan list. A failing write is
    // ignored: the scans are then used again next time, which the assignment copes with.
    void Synchronisierung();

private:
    void FindScanner();
    void ClearList();

    TScanPlaces FPlaces;
    std::unique_ptr<TScanner> FScanner;
    TScanList FList;
    // The file's lines as they are stored, and its line break.
    QList<QByteArray> FInputList;
    QByteArray FLineBreak = "\r\n";
    bool FFinalBreak = true;
    int FListVersion = 0;
};
