#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Access to the removable drives that a batch barcode scanner shows up as: the mounted removable block
// devices from the mount table and sysfs, and SCSI commands to their whole-disk node through SG_IO. The
// paths and the opening of a device can be replaced, so that tests give a mount table, a sysfs tree and
// a device of their own. Main thread only.

// A mounted file system on a removable disk: the node of the whole disk (SCSI commands are refused on a
// partition's node) and the folder it is mounted on.
struct TRemovableDrive
{
    QString Disk;
    QString MountPoint;

    friend bool operator==(const TRemovableDrive &, const TRemovableDrive &) = default;
};

// An opened disk that takes SCSI commands.
class IScsiDevice
{
public:
    virtual ~IScsiDevice() = default;
    // Sends the command block and reads at most dataLength bytes; answers the bytes that came back. A
    // request the system or the device refuses raises EOSError.
    virtual QByteArray Command(const QByteArray &cdb, int dataLength, std::chrono::milliseconds timeout) = 0;
};

// The answer to a SCSI INQUIRY, texts without trailing blanks.
struct TScsiInquiry
{
    QString Vendor;
    QString Product;
    QString Revision;
    QString VendorSpecific;
};

class TScanDevices
{
public:
    // nullptr when the device cannot be opened for reading and writing.
    using TOpener = std::function<std::unique_ptr<IScsiDevice>(const QString &disk)>;

    // The system's: "/proc/self/mounts", "/sys" and SG_IO on the disk's node.
    TScanDevices();
    TScanDevices(QString mountTable, QString sysFolder, TOpener opener);

    // The mounted removable drives in the order of the mount table; an unreadable table gives none.
    std::vector<TRemovableDrive> RemovableDrives() const;
    std::unique_ptr<IScsiDevice> Open(const QString &disk) const;

    // INQUIRY with 56 bytes of answer and a time-out of 4 s; the device's errors propagate.
    static TScsiInquiry Inquiry(IScsiDevice &device);

private:
    // The disk that holds the block device name ("sdb1" -> "sdb"); empty when sysfs knows neither.
    QString DiskOf(const QString &blockName) const;
    bool IsRemovable(const QString &diskName) const;

    QString FMountTable;
    QString FSysFolder;
    TOpener FOpener;
};

// Opens a disk node for SG_IO (read and write, not blocking); nullptr when it cannot be opened.
std::unique_ptr<IScsiDevice> OpenSgDevice(const QString &disk);
