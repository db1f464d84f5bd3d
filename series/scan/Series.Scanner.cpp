/*
 * Looks for a barcode scanner and turns lines of its scan list into scan items. FindScanner runs
 * the Detect methods in turn, and the first one that returns a scanner, already bound to its file
 * name, ends the search. The two line layouts differ in the order of their fields, so both
 * ParseLayout methods build on Fields and ScanTime, and the simulation borrows one of them through
 * a function pointer. TZebra keeps the drive and the device access from its detection, and Prepare
 * and IsPresent use them to reach the device again.
 */
#include "series/scan/Series.Scanner.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/logging/Data.Logger.h"
#include "foundation/xml/SaxDates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Series.Scanner", text);
}

void Log(const QString &text, int level = 0)
{
    TDbLogger::LogMessage(ltdScanner, text, level);
}

// The path of folder plus the steps, each step matched without regard to case as on the drives the
// scanners come from; a step nothing matches keeps its spelling.
QString FindPathNoCase(const QString &folder, const QStringList &steps)
{
    // Each step is searched in the folder the previous step led to. In a missing folder nothing
    // matches, so the result may name a file that does not exist, and callers that need the file
    // must check. Of several entries that differ only in case, the first one listed is taken.
    QString path = folder;
    for (const QString &step : steps) {
        const QDir dir(path);
        QString found = step;
        for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.compare(step, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        path = dir.filePath(found);
    }
    return path;
}

QString DataFile(const TScanPlaces &places, const QString &name)
{
    return FindPathNoCase(places.DataFolder, {QStringLiteral("Barcodes"), name});
}

QStringList Fields(const QString &text, int count)
{
    // Empty fields are kept, so positions stay fixed: "a,,b" has three fields. The count is a
    // minimum; further fields are allowed.
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < count)
        throw EConvertError(Tr("Die Zeile \"%1\" hat weniger als %2 Felder").arg(text).arg(count));
    return fields;
}

// The fixed layout of the scanners' dates and times.
double ScanTime(QString dateText, const QString &timeText)
{
    static const QRegularExpression dateForm(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    // With one separator a single pattern serves both spellings: "3/7/24" becomes "3.7.24", which
    // is 3 July 2024.
    dateText = dateText.trimmed().replace(QLatin1Char('/'), QLatin1Char('.'));
    const QRegularExpressionMatch date = dateForm.match(dateText);
    const QRegularExpressionMatch time = timeForm.match(timeText.trimmed());
    if (date.hasMatch() && time.hasMatch()) {
        int year = date.captured(3).toInt();
        if (date.captured(3).size() == 2)
            year += 2000;
        const QDate day(year, date.captured(2).toInt(), date.captured(1).toInt());
        // Without seconds the third group is empty and converts to 0.
        const QTime clock(time.captured(1).toInt(), time.captured(2).toInt(), time.captured(3).toInt());
        // The patterns check only the number of digits; a date such as 31.02.2024 or an hour of 25
        // is rejected here.
        if (day.isValid() && clock.isValid())
            return DateTimeToDays(QDateTime(day, clock));
    }
    throw EConvertError(
        Tr("\"%1T%2\" ist kein gültiges Datum mit Uhrzeit").arg(dateText, timeText.trimmed()));
}

} // namespace

TScanPlaces TScanPlaces::System()
{
    return {CommonDataFolder(), std::make_shared<const TScanDevices>()};
}

// TZebra --------------------------------------------------------------------------------------------

TZebra::TZebra(QString fileName, TRemovableDrive drive, std::shared_ptr<const TScanDevices> devices)
    : TScanner(std::move(fileName)), FDrive(std::move(drive)), FDevices(std::move(devices))
{}

std::unique_ptr<TScanner> TZebra::Detect(const TScanPlaces &places)
{
    // The reference is not const so that the drive found can be moved into the scanner.
    for (TRemovableDrive &drive : places.Devices->RemovableDrives()) {
        if (!IsZebraDevice(*places.Devices, drive.Disk))
            continue;
        // The existence of the file is not tested: the device alone identifies this scanner, so it
        // is also found when its drive holds no list.
        QString fileName = FindPathNoCase(
            drive.MountPoint, {QStringLiteral("Scanned Barcodes"), QStringLiteral("BARCODES.TXT")});
        Log(fileName, 1);
        return std::make_unique<TZebra>(std::move(fileName), std::move(drive), places.Devices);
    }
    return nullptr;
}

TScanItem TZebra::ParseLayout(const QString &text)
{
    const QStringList fields = Fields(text, 4);
    // Date and time are the first two fields and the code is the fourth; the third is ignored.
    // Done and Line keep their defaults.
    return {fields[3].trimmed(), ScanTime(fields[0], fields[1])};
}

bool TZebra::IsZebraDevice(const TScanDevices &devices, const QString &disk)
{
    // The device is closed again on return, also when the inquiry throws.
    const std::unique_ptr<IScsiDevice> device = devices.Open(disk);
    if (!device)
        return false;
    const TScsiInquiry inquiry = TScanDevices::Inquiry(*device);
    Log(inquiry.Vendor + QStringLiteral(" - ") + inquiry.Product);
    // The vendor must match in full, the product only in its beginning, so longer product names
    // are accepted too.
    return inquiry.Vendor == QStringLiteral("Symbol") && inquiry.Product.startsWith(QStringLiteral("CS30"));
}

QByteArray TZebra::ClockCommand(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    // The year is sent as one byte counted from 2000, which holds 0 to 255.
    if (date.year() < 2000 || date.year() > 2255)
        throw ERangeError();
    QByteArray cdb(16, '\0');
    // For 14:30:05 on 7 March 2024 the bytes after the first three are 5, 30, 14, 7, 3 and 24. The
    // remaining seven of the 16 stay zero.
    const int bytes[] = {0xC2,        0x04,       0x06,         time.second(),     time.minute(),
                         time.hour(), date.day(), date.month(), date.year() - 2000};
    for (int i = 0; i < 9; ++i)
        cdb[i] = char(bytes[i]);
    return cdb;
}

bool TZebra::Prepare()
{
    const QByteArray cdb = ClockCommand(QDateTime::currentDateTime());
    const std::unique_ptr<IScsiDevice> device = FDevices->Open(FDrive.Disk);
    if (!device)
        return false;
    try {
        // The clock counts as set only when the device sends back at least one byte.
        return !device->Command(cdb, 8, std::chrono::seconds(4)).isEmpty();
    } catch (const EOSError &error) {
        // Scans are read all the same; only their times may be off.
        Log(Tr("Uhrzeit des Scanners nicht gestellt: %1").arg(error.message()), 1);
        return false;
    }
}

bool TZebra::IsPresent()
{
    try {
        const std::vector<TRemovableDrive> drives = FDevices->RemovableDrives();
        // Disk and mount point must both be unchanged, because the file name was built from the
        // mount point; a drive mounted elsewhere counts as gone. The device is opened only when
        // the drive is still listed.
        return std::find(drives.begin(), drives.end(), FDrive) != drives.end() &&
               IsZebraDevice(*FDevices, FDrive.Disk);
    } catch (const std::exception &) {
        // A failing inquiry means absent here, whereas Detect passes the error on.
        return false;
    }
}

// TOpticon ------------------------------------------------------------------------------------------

std::unique_ptr<TScanner> TOpticon::Detect(const TScanPlaces &places)
{
    const QString fileName = DataFile(places, QStringLiteral("Barcodes.txt"));
    // The file is the only sign of this scanner; no device is asked.
    if (!QFileInfo(fileName).isFile())
        return nullptr;
    Log(QStringLiteral("Opticon = ") + fileName);
    return std::make_unique<TOpticon>(fileName);
}

TScanItem TOpticon::ParseLayout(const QString &text)
{
    const QStringList fields = Fields(text, 4);
    // The code comes first here, and the time stands before the date, so the two are swapped for
    // ScanTime. The second field is ignored.
    return {fields[0].trimmed(), ScanTime(fields[3], fields[2])};
}

// TSimulation ---------------------------------------------------------------------------------------

TSimulation::TSimulation(QString fileName, TParse parse) : TScanner(std::move(fileName)), FParse(parse)
{}

std::unique_ptr<TScanner> TSimulation::Detect(const TScanPlaces &places)
{
    QString fileName = DataFile(places, QStringLiteral("Barcodes-O.txt"));
    // File and parser must change together, as the file name alone tells which layout the lines
    // have.
    TParse parse = &TOpticon::ParseLayout;
    if (!QFileInfo(fileName).isFile()) {
        fileName = DataFile(places, QStringLiteral("BARCODES-Z.txt"));
        parse = &TZebra::ParseLayout;
        if (!QFileInfo(fileName).isFile())
            return nullptr;
    }
    Log(QStringLiteral("Simulation = ") + fileName);
    return std::make_unique<TSimulation>(fileName, parse);
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TScanner> FindScanner(const TScanPlaces &places)
{
    if (HasDebugFlag(debugKeinScanner))
        return nullptr;
    // The order decides when several are found: a simulation file left in the data folder does not
    // hide a real scanner. An exception from one Detect ends the search, and the later ones are
    // not tried.
    for (auto detect : {&TZebra::Detect, &TOpticon::Detect, &TSimulation::Detect}) {
        if (std::unique_ptr<TScanner> scanner = detect(places))
            return scanner;
    }
    Log(QStringLiteral("not found"));
    return nullptr;
}
