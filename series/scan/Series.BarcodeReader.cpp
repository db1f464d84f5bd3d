/*
 * Loads the scanner's file into raw lines and parsed scans, and later writes it back without the
 * lines whose scans are marked Done. Each scan remembers the index of its raw line, which ties the
 * two lists together between ReadList and Synchronisierung. Emptying the scan list raises the
 * version, because users may hold pointers into it.
 */
#include "series/scan/Series.BarcodeReader.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/logging/Data.Logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Series.BarcodeReader", text);
}

} // namespace

TBarcodeReader::TBarcodeReader(TScanPlaces places) : FPlaces(std::move(places))
{}

TBarcodeReader::~TBarcodeReader() = default;

void TBarcodeReader::FindScanner()
{
    // The leading :: selects the free function; without it the member would be meant.
    FScanner = ::FindScanner(FPlaces);
    if (FScanner)
        FScanner->Prepare();
}

void TBarcodeReader::ClearList()
{
    FList.clear();
    ++FListVersion;
}

TScanResult TBarcodeReader::ReadList()
{
    if (!FScanner)
        FindScanner();
    if (!FScanner)
        return srNoScanner;
    ClearList();
    FInputList.clear();
    QFile file(FScanner->FileName());
    if (!file.exists())
        return srEmpty;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError(Tr("%1 kann nicht gelesen werden: %2").arg(file.fileName(), file.errorString()));
        const QByteArray content = file.readAll();
        // A single "\r\n" anywhere decides the line break for the whole file when it is written
        // back.
        FLineBreak = content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        FFinalBreak = content.endsWith('\n');
        FInputList = content.split('\n');
        // "a\nb\n" splits into "a", "b" and an empty rest; the rest is no line and is dropped.
        if (FFinalBreak)
            FInputList.removeLast();
        for (QByteArray &line : FInputList) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        for (int i = 0; i < FInputList.size(); ++i) {
            const QString text = QString::fromUtf8(FInputList[i]);
            // Blank lines and lines starting with ";" yield no scan but keep their index, so they
            // survive the rewriting.
            if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char(';')))
                continue;
            TScanItem item = FScanner->ParseLine(text);
            item.Line = i;
            FList.push_back(std::move(item));
        }
    } catch (const Exception &error) {
        // One bad line discards the scans parsed before it, too.
        TDbLogger::LogMessage(ltdScanner, error.message(), 0);
        ClearList();
        return srDefect;
    }
    return FList.empty() ? srEmpty : srReady;
}

TBarcodeReader::TDeviceChange TBarcodeReader::DeviceChange()
{
    if (FScanner) {
        const bool lost = !FScanner->IsPresent();
        if (lost)
            FScanner.reset();
        return {lost, lost};
    }
    FindScanner();
    return {FScanner != nullptr, false};
}

void TBarcodeReader::Synchronisierung()
{
    if (!FScanner || !FScanner->CanDelete())
        return;
    int deleted = 0;
    for (const TScanItem &scan : FList) {
        if (scan.Done && scan.Line - deleted < FInputList.size()) {
            FInputList.removeAt(scan.Line - deleted);
            ++deleted;
        }
    }
    ClearList();
    if (deleted == 0 || HasDebugFlag(debugKeinScannerAbgleich))
        return;
    // QSaveFile replaces the target on commit, so a failed write leaves the old file in place.
    QSaveFile file(FScanner->FileName());
    QByteArray content = FInputList.join(FLineBreak);
    if (FFinalBreak && !FInputList.isEmpty())
        content += FLineBreak;
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        TDbLogger::LogMessage(ltdScanner,
                              Tr("%1 nicht geschrieben: %2").arg(file.fileName(), file.errorString()), 0);
}
