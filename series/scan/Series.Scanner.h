#pragma once

#include "series/scan/Series.ScanDevices.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// The barcode scanners whose scan lists assign measurements to measuring points: a batch scanner that
// shows up as a removable drive (TZebra), a desk scanner (TOpticon) and a simulation (TSimulation), the
// last two with their files in the common data folder. Main thread only.
//
// A scanner file holds one scan per line, its fields separated by ","; blank lines and lines starting
// with ";" are no scans. Dates and times have a fixed layout, whatever the user's locale: the date as day,
// month and year separated by "." or "/" (two-digit years are of this century), the time as hours and
// minutes with optional seconds separated by ":".

// One scan of the scanner file.
struct TScanItem
{
    QString Code;
    // Local time as day count since 1899-12-30.
    double Time = 0;
    // The scan was used for an assignment.
    bool Done = false;
    // The index of the scan's line in the file, from 0.
    int Line = 0;
};

// The scans of a file in file order.
using TScanList = std::vector<TScanItem>;

// Where scanners are looked for.
struct TScanPlaces
{
    // The folder that holds "Barcodes/" with the desk and simulation files, ending in "/".
    QString DataFolder;
    std::shared_ptr<const TScanDevices> Devices;

    // The common data folder and the system's drives.
    static TScanPlaces System();
};

class TScanner
{
public:
    explicit TScanner(QString fileName) : FFileName(std::move(fileName)) {}
    virtual ~TScanner() = default;
    TScanner(const TScanner &) = delete;
    TScanner &operator=(const TScanner &) = delete;

    const QString &FileName() const { return FFileName; }
    // One line in the scanner's layout; EConvertError for too few fields or a date or time that is
    // not in the layout.
    virtual TScanItem ParseLine(const QString &text) = 0;
    // Made ready for a new scan list; false when that failed (the list can be read all the same).
    virtual bool Prepare() { return true; }
    // Used scans may be deleted from the file.
    virtual bool CanDelete() const { return false; }
    // The scanner is still there.
    virtual bool IsPresent() { return true; }

private:
    QString FFileName;
};

// The batch scanner on a removable drive: "Scanned Barcodes/BARCODES.TXT" on the drive (found without
// regard to case), lines "date,time,...,code".
class TZebra : public TScanner
{
public:
    TZebra(QString fileName, TRemovableDrive drive, std::shared_ptr<const TScanDevices> devices);

    // The first removable drive whose device is the scanner; nullptr for none. A device that is opened
    // but refuses the inquiry raises EOSError.
    static std::unique_ptr<TScanner> Detect(const TScanPlaces &places);
    static TScanItem ParseLayout(const QString &text);
    // The device answers the inquiry as the scanner: vendor "Symbol", product beginning with "CS30".
    // False when it cannot be opened; a failing inquiry raises EOSError.
    static bool IsZebraDevice(const TScanDevices &devices, const QString &disk);
    // The vendor's command that sets the scanner's clock to local time now; ERangeError for a year
    // outside 2000 to 2255.
    static QByteArray ClockCommand(const QDateTime &now);

    TScanItem ParseLine(const QString &text) override { return ParseLayout(text); }
    // Sets the scanner's clock to now.
    bool Prepare() override;
    bool CanDelete() const override { return true; }
    // The drive is still mounted and its device still answers as the scanner.
    bool IsPresent() override;

private:
    TRemovableDrive FDrive;
    std::shared_ptr<const TScanDevices> FDevices;
};

// The desk scanner: "Barcodes/Barcodes.txt" in the data folder, lines "code,...,time,date".
class TOpticon : public TScanner
{
public:
    using TScanner::TScanner;

    static std::unique_ptr<TScanner> Detect(const TScanPlaces &places);
    static TScanItem ParseLayout(const QString &text);

    TScanItem ParseLine(const QString &text) override { return ParseLayout(text); }
};

// A scan list left in the data folder for tests and demonstrations: "Barcodes/Barcodes-O.txt" in the
// desk scanner's layout, or else "Barcodes/BARCODES-Z.txt" in the batch scanner's. Never present after a
// device change: a simulation is looked for again each time.
class TSimulation : public TScanner
{
public:
    using TParse = TScanItem (*)(const QString &text);
    TSimulation(QString fileName, TParse parse);

    static std::unique_ptr<TScanner> Detect(const TScanPlaces &places);

    TScanItem ParseLine(const QString &text) override { return FParse(text); }
    bool IsPresent() override { return false; }

private:
    TParse FParse;
};

// The first scanner found, batch scanner before desk scanner before simulation; none with the debug flag
// debugKeinScanner. A failing inquiry of a device raises EOSError.
std::unique_ptr<TScanner> FindScanner(const TScanPlaces &places);
