#pragma once

#include "series/scan/Series.Scanner.h"

#include <QTemporaryDir>

#include <map>
#include <vector>

// A stand-in for the system the scanners are looked for in: a mount table, a sysfs tree of block devices
// and a data folder in a temporary folder, and disks that answer SCSI commands as the test says.

// How a stand-in disk answers.
struct TStandInDisk
{
    QByteArray Vendor = "Symbol";
    QByteArray Product = "CS3070";
    // False: the disk cannot be opened (no permission, gone).
    bool Opens = true;
    // Every command raises EOSError.
    bool Fails = false;
};

class TScanStandIn
{
public:
    TScanStandIn();

    // Adds the disk "/dev/<disk>" with its first partition mounted on a folder of its own (named mountName
    // or the disk's name); answers the mount point.
    QString AddDrive(const QString &disk, TStandInDisk answers = {}, bool removable = true,
                     const QString &mountName = QString());
    // Takes the disk's mount out of the mount table.
    void Unmount(const QString &disk);
    // The mount table as the kernel writes it.
    void WriteMountTable(const QByteArray &content);
    QString SysFolder() const { return FDir.path() + QStringLiteral("/sys"); }
    QString MountTable() const { return FDir.path() + QStringLiteral("/mounts"); }
    // Ends in "/".
    QString DataFolder() const { return FDir.path() + QStringLiteral("/data/"); }
    TScanPlaces Places();

    // Writes a file below the data folder (its folders are created); answers its path.
    QString WriteDataFile(const QString &relative, const QByteArray &content) const;

    std::map<QString, TStandInDisk> Disks;
    // Every command block sent, with the number of bytes asked for.
    std::vector<std::pair<QByteArray, int>> Commands;

private:
    void WriteMounts();

    QTemporaryDir FDir;
    std::vector<std::pair<QString, QString>> FMounts;
};

// Writes content to path, creating its folders; answers path.
QString WriteFile(const QString &path, const QByteArray &content);
QByteArray ReadFile(const QString &path);
