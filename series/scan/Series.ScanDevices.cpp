/*
 * Finds mounted file systems on removable disks and sends SCSI commands to those disks.
 * RemovableDrives takes device paths from the mount table and asks sysfs through DiskOf and
 * IsRemovable which disk holds them; the disk path it returns is what Open takes. An opened device
 * owns its descriptor, and Inquiry sees it only through Command, so a replaced opener serves it
 * equally. No drive list is kept, so RemovableDrives reads the state anew at each call.
 */
#include "series/scan/Series.ScanDevices.h"

#include "box/protocol/Sensor.Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Series.ScanDevices", text);
}

// The mount table writes blanks, tabs, new lines and backslashes of a path as three octal digits.
QString UnescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash; a shorter or non-octal sequence is copied as
        // it stands. For example "My\040Disk" becomes "My Disk", as octal 40 is 32, the blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoded only after all bytes are collected, since a UTF-8 character may span several of
    // them.
    return QString::fromUtf8(out);
}

QString TrimmedRight(const QByteArray &bytes)
{
    QByteArray text = bytes;
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\0'))
        text.chop(1);
    return QString::fromLatin1(text);
}

class TSgDevice : public IScsiDevice
{
public:
    explicit TSgDevice(int fd) : FFd(fd) {}
    ~TSgDevice() override { ::close(FFd); }

    QByteArray Command(const QByteArray &cdb, int dataLength, std::chrono::milliseconds timeout) override
    {
        QByteArray data(dataLength, '\0');
        // A copy, because the header wants a writable pointer. Neither array may be resized before
        // the ioctl, as the header points into both.
        QByteArray command = cdb;
        unsigned char sense[32] = {};
        sg_io_hdr_t header{};
        header.interface_id = 'S';
        header.dxfer_direction = SG_DXFER_FROM_DEV;
        header.cmd_len = static_cast<unsigned char>(command.size());
        header.mx_sb_len = sizeof sense;
        header.dxfer_len = static_cast<unsigned int>(data.size());
        header.dxferp = data.data();
        header.cmdp = reinterpret_cast<unsigned char *>(command.data());
        header.sbp = sense;
        header.timeout = static_cast<unsigned int>(timeout.count());
        if (::ioctl(FFd, SG_IO, &header) < 0) {
            // Saved first, since the calls that build the message may change errno.
            const int error = errno;
            throw EOSError(error, Tr("SCSI-Befehl an das Laufwerk gescheitert: %1")
                                      .arg(QString::fromLocal8Bit(std::strerror(error))));
        }
        // A successful ioctl only means that the request was carried out; the device's own refusal
        // shows up here. There is no errno for it, hence EIO.
        if ((header.info & SG_INFO_OK_MASK) != SG_INFO_OK)
            throw EOSError(EIO,
                           Tr("Das Laufwerk hat den SCSI-Befehl abgewiesen (Status %1)").arg(header.status));
        // The residual is the number of bytes requested but not transferred: 56 requested with a
        // residual of 20 leaves 36.
        data.truncate(qMax(0, dataLength - header.resid));
        return data;
    }

private:
    int FFd;
};

} // namespace

std::unique_ptr<IScsiDevice> OpenSgDevice(const QString &disk)
{
    const int fd = ::open(QFile::encodeName(disk).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TSgDevice>(fd);
}

TScanDevices::TScanDevices()
    : TScanDevices(QStringLiteral("/proc/self/mounts"), QStringLiteral("/sys"), &OpenSgDevice)
{}

TScanDevices::TScanDevices(QString mountTable, QString sysFolder, TOpener opener)
    : FMountTable(std::move(mountTable)), FSysFolder(std::move(sysFolder)), FOpener(std::move(opener))
{}

std::vector<TRemovableDrive> TScanDevices::RemovableDrives() const
{
    std::vector<TRemovableDrive> drives;
    QFile table(FMountTable);
    if (!table.open(QIODevice::ReadOnly))
        return drives;
    // The proc file has no size; it is read to its end in one go.
    for (const QByteArray &line : table.readAll().split('\n')) {
        // Splitting at blanks works because blanks within a path are still escaped here. Entries
        // without a device path, such as proc, and the empty last line are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[0].startsWith('/'))
            continue;
        const QString device = UnescapeMountField(fields[0]);
        // Follows links to the real node, whose name sysfs knows; it is empty for a missing path,
        // and then the path from the table is used.
        const QString resolved = QFileInfo(device).canonicalFilePath();
        const QFileInfo node(resolved.isEmpty() ? device : resolved);
        const QString disk = DiskOf(node.fileName());
        // With "/dev/sdb1" on "/media/scan" this gives "/dev/sdb" and "/media/scan". Two mounted
        // partitions of one disk give two entries.
        if (!disk.isEmpty() && IsRemovable(disk))
            drives.push_back({node.path() + QLatin1Char('/') + disk, UnescapeMountField(fields[1])});
    }
    return drives;
}

std::unique_ptr<IScsiDevice> TScanDevices::Open(const QString &disk) const
{
    return FOpener(disk);
}

QString TScanDevices::DiskOf(const QString &blockName) const
{
    const QDir block(FSysFolder + QStringLiteral("/block"));
    if (blockName.isEmpty())
        return QString();
    // Covers a disk that is mounted whole, without partitions.
    if (block.exists(blockName))
        return blockName;
    // A partition is a folder inside its disk's folder.
    for (const QString &disk : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(block.filePath(disk + QLatin1Char('/') + blockName)))
            return disk;
    }
    return QString();
}

bool TScanDevices::IsRemovable(const QString &diskName) const
{
    QFile flag(FSysFolder + QStringLiteral("/block/") + diskName + QStringLiteral("/removable"));
    // The attribute ends in a new line, hence the trimming; an unreadable one counts as not
    // removable.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

TScsiInquiry TScanDevices::Inquiry(IScsiDevice &device)
{
    constexpr int length = 56;
    // The size is given because the block contains zero bytes. Its fifth byte, 0x38, is the answer
    // length and must stay equal to length (56).
    const QByteArray cdb("\x12\x00\x00\x00\x38\x00", 6);
    const QByteArray answer =
        device.Command(cdb, length, std::chrono::seconds(4)).leftJustified(length, '\0');
    // The padding above keeps these cuts in range: an answer of 36 bytes gives an empty
    // VendorSpecific, not an error.
    return {TrimmedRight(answer.mid(8, 8)), TrimmedRight(answer.mid(16, 16)), TrimmedRight(answer.mid(32, 4)),
            TrimmedRight(answer.mid(36, 20))};
}
