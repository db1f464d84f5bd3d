// The scan lists of the barcode scanners come from a removable drive (the batch scanner) or a file in the
// common data folder (the desk scanner): bytes from outside. Any bytes, as either scanner's file, must
// read as scans, as no scans or as a defect list, never crash, leak or hang. A list that reads is what the
// assignment uses: once the used scans are deleted from the file (which only the batch scanner allows) and
// the file is read again, the scans left are the same scans, in their order, and a file that nothing was
// deleted from stays as it was.
#include "fuzz/FuzzEnvironment.h"
#include "series/scan/Series.BarcodeReader.h"
#include "series/scan/tests/ScanStandIns.h"

#include <QFile>

#include <cmath>
#include <cstdint>

namespace {

// The two scanners of the target, each the only one of its system.
struct TScanners
{
    TScanners()
    {
        ZebraFile = Zebra.AddDrive(QStringLiteral("sdx")) + QStringLiteral("/Scanned Barcodes/BARCODES.TXT");
        DeskFile = Desk.WriteDataFile(QStringLiteral("Barcodes/Barcodes.txt"), QByteArray());
        WriteFile(ZebraFile, QByteArray());
    }

    TScanStandIn Zebra;
    TScanStandIn Desk;
    QString ZebraFile;
    QString DeskFile;
};

TScanners *Scanners = nullptr;

bool SameScan(const TScanItem &a, const TScanItem &b)
{
    return a.Code == b.Code && a.Time == b.Time;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    FuzzApplication();
    static TScanners scanners;
    Scanners = &scanners;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte chooses the scanner (its lowest bit: the desk scanner) and which scans the
    // assignment uses (its other bits, repeated over the list); the rest is the scanner's file.
    if (size < 1 || size > 64 * 1024)
        return 0;
    const bool desk = data[0] & 1;
    const unsigned used = data[0] >> 1;
    TScanStandIn &system = desk ? Scanners->Desk : Scanners->Zebra;
    // The stand-in lists the commands its disks were sent, which no input needs after its own.
    system.Commands.clear();
    const QString &fileName = desk ? Scanners->DeskFile : Scanners->ZebraFile;
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FuzzCheck(FuzzInputFile(fileName, data + 1, size - 1));

    TBarcodeReader reader(system.Places());
    const TScanResult result = reader.ReadList();
    FuzzCheck(result != srNoScanner);
    FuzzCheck(reader.List().empty() == (result != srReady));
    const TScanList first = reader.List();
    TScanList kept;
    int lastLine = -1;
    for (std::size_t i = 0; i < reader.List().size(); ++i) {
        TScanItem &scan = reader.List()[i];
        FuzzCheck(scan.Line > lastLine && std::isfinite(scan.Time) && scan.Code == scan.Code.trimmed());
        lastLine = scan.Line;
        scan.Done = (used >> (i % 7)) & 1;
        if (!scan.Done)
            kept.push_back(scan);
    }
    const bool deletes = !desk && kept.size() < reader.List().size();
    reader.Synchronisierung();
    // Only a scanner whose file may be changed gives its scans up; the desk scanner keeps its list.
    FuzzCheck(desk ? reader.List().size() == first.size() : reader.List().empty());
    if (!deletes) {
        QFile file(fileName);
        FuzzCheck(file.open(QIODevice::ReadOnly) && file.readAll() == content);
        kept = first;
    }

    // Read again, as the next assignment does: the scans that were not used, or all of them again where
    // nothing was deleted.
    TBarcodeReader again(system.Places());
    const TScanResult second = again.ReadList();
    FuzzCheck(second == (deletes ? (kept.empty() ? srEmpty : srReady) : result));
    FuzzCheck(again.List().size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        FuzzCheck(SameScan(again.List()[i], kept[i]));
    return 0;
}
