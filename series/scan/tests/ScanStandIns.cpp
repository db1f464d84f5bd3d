#include "ScanStandIns.h"

#include "box/protocol/Sensor.Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

class TStandInDevice : public IScsiDevice
{
public:
    TStandInDevice(TScanStandIn &system, QString disk) : FSystem(system), FDisk(std::move(disk)) {}

    QByteArray Command(const QByteArray &cdb, int dataLength, std::chrono::milliseconds timeout) override
    {
        EXPECT_EQ(timeout, std::chrono::seconds(4));
        // Recorded before a failure is raised, so failed commands count as well.
        FSystem.Commands.emplace_back(cdb, dataLength);
        const TStandInDisk &disk = FSystem.Disks.at(FDisk);
        if (disk.Fails)
            throw EOSError(EIO, QStringLiteral("Ein-/Ausgabefehler"));
        if (quint8(cdb[0]) != 0x12)
            return QByteArray(dataLength, '\0');
        // The answer has fixed fields: 8 bytes of header, 8 of vendor, 16 of product, 4 of
        // revision and 20 of vendor bytes, 56 in all. Texts that are too long are cut so that the
        // following fields keep their offsets.
        QByteArray answer(8, '\0');
        answer += disk.Vendor.leftJustified(8, ' ', true);
        answer += disk.Product.leftJustified(16, ' ', true);
        answer += QByteArray("1.00");
        answer += QByteArray("vendor bytes").leftJustified(20, ' ');
        return answer.left(dataLength);
    }

private:
    TScanStandIn &FSystem;
    QString FDisk;
};

} // namespace

QString WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    return path;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TScanStandIn::TScanStandIn()
{
    // A fixed disk holding the root is there from the start, so the search has something to leave
    // out in every test.
    QDir().mkpath(SysFolder() + QStringLiteral("/block/vda/vda1"));
    WriteFile(SysFolder() + QStringLiteral("/block/vda/removable"), "0\n");
    QDir().mkpath(DataFolder());
    FMounts.emplace_back(QStringLiteral("/dev/vda1"), QStringLiteral("/"));
    WriteMounts();
}

QString TScanStandIn::AddDrive(const QString &disk, TStandInDisk answers, bool removable,
                               const QString &mountName)
{
    const QString block = SysFolder() + QStringLiteral("/block/") + disk;
    QDir().mkpath(block + QLatin1Char('/') + disk + QLatin1Char('1'));
    WriteFile(block + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
    const QString mountPoint =
        FDir.path() + QStringLiteral("/media/") + (mountName.isEmpty() ? disk : mountName);
    QDir().mkpath(mountPoint);
    // Answers are kept under the disk, while the mount below names its first partition: /dev/sdx
    // against /dev/sdx1.
    Disks[QStringLiteral("/dev/") + disk] = answers;
    FMounts.emplace_back(QStringLiteral("/dev/") + disk + QLatin1Char('1'), mountPoint);
    WriteMounts();
    return mountPoint;
}

void TScanStandIn::Unmount(const QString &disk)
{
    // Compares by prefix, so every partition of the disk goes. The disk's answers stay and it can
    // still be opened.
    std::erase_if(FMounts,
                  [&](const auto &mount) { return mount.first.startsWith(QStringLiteral("/dev/") + disk); });
    WriteMounts();
}

void TScanStandIn::WriteMountTable(const QByteArray &content)
{
    // Content written directly lasts until the next AddDrive or Unmount, which write the table
    // from the list of mounts.
    WriteFile(MountTable(), content);
}

void TScanStandIn::WriteMounts()
{
    QByteArray table = "proc /proc proc rw,relatime 0 0\n";
    for (const auto &[device, mountPoint] : FMounts) {
        QByteArray point = mountPoint.toUtf8();
        // Blanks separate the columns of a mount table, so one inside a path has to be written as
        // octal 040.
        point.replace(" ", "\\040");
        table += device.toUtf8() + ' ' + point + " vfat rw,nosuid,nodev 0 0\n";
    }
    WriteMountTable(table);
}

TScanPlaces TScanStandIn::Places()
{
    // The opener keeps a pointer to this object, so the returned places must not be used after it
    // is gone.
    auto opener = [this](const QString &disk) -> std::unique_ptr<IScsiDevice> {
        const auto found = Disks.find(disk);
        if (found == Disks.end() || !found->second.Opens)
            return nullptr;
        return std::make_unique<TStandInDevice>(*this, disk);
    };
    return {DataFolder(), std::make_shared<const TScanDevices>(MountTable(), SysFolder(), opener)};
}

QString TScanStandIn::WriteDataFile(const QString &relative, const QByteArray &content) const
{
    // The relative path is appended as it is, so the data folder has to end with a slash.
    return WriteFile(DataFolder() + relative, content);
}
