#include "ScanStandIns.h"

#include "box/protocol/Sensor.Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

TEST(ScanDevices, OnlyMountedFileSystemsOnRemovableDisksCount)
{
    TScanStandIn system;
    // The disks differ in one respect each: sdx is mounted as a whole without a partition, sdy by
    // its second partition, and sdz is not removable. The table also names sdq, which has no
    // folder here.
    QDir().mkpath(system.SysFolder() + "/block/sdx");
    WriteFile(system.SysFolder() + "/block/sdx/removable", "1\n");
    QDir().mkpath(system.SysFolder() + "/block/sdy/sdy2");
    WriteFile(system.SysFolder() + "/block/sdy/removable", "1\n");
    QDir().mkpath(system.SysFolder() + "/block/sdz/sdz1");
    WriteFile(system.SysFolder() + "/block/sdz/removable", "0\n");
    system.WriteMountTable("proc /proc proc rw 0 0\n"
                           "/dev/vda1 / ext4 rw 0 0\n"
                           "/dev/sdz1 /mnt/fixed ext4 rw 0 0\n"
                           "tmpfs /run tmpfs rw 0 0\n"
                           "/dev/sdx /media/whole vfat rw 0 0\n"
                           "/dev/sdy2 /media/user/SCAN\\040GUN vfat rw 0 0\n"
                           "/dev/sdq1 /media/unknown vfat rw 0 0\n"
                           "\n");
    const TScanDevices devices(system.MountTable(), system.SysFolder(), &OpenSgDevice);
    // The result names the disk and not the mounted partition, so sdy2 becomes /dev/sdy. The octal
    // \040 of the mount table is turned back into a blank.
    const std::vector<TRemovableDrive> expected{{"/dev/sdx", "/media/whole"},
                                                {"/dev/sdy", "/media/user/SCAN GUN"}};
    EXPECT_EQ(devices.RemovableDrives(), expected);
}

TEST(ScanDevices, AMissingMountTableGivesNoDrives)
{
    TScanStandIn system;
    const TScanDevices devices(system.MountTable() + ".gone", system.SysFolder(), &OpenSgDevice);
    EXPECT_TRUE(devices.RemovableDrives().empty());
}

TEST(ScanDevices, InquiryAsksFor56BytesAndTrimsTheTexts)
{
    TScanStandIn system;
    system.AddDrive("sdx", {.Vendor = "Symbol", .Product = "CS3070 Scanner"});
    const std::unique_ptr<IScsiDevice> device = system.Places().Devices->Open("/dev/sdx");
    ASSERT_TRUE(device);
    const TScsiInquiry inquiry = TScanDevices::Inquiry(*device);
    EXPECT_EQ(inquiry.Vendor, "Symbol");
    EXPECT_EQ(inquiry.Product, "CS3070 Scanner");
    EXPECT_EQ(inquiry.Revision, "1.00");
    // The device pads its texts with blanks up to their field widths, and these have to be gone.
    EXPECT_EQ(inquiry.VendorSpecific, "vendor bytes");
    ASSERT_EQ(system.Commands.size(), 1u);
    // The length is given because the literal contains zero bytes, which would otherwise end it.
    // The fifth byte, 0x38, is the 56 bytes asked for and has to agree with the data length below.
    EXPECT_EQ(system.Commands[0].first, QByteArray("\x12\x00\x00\x00\x38\x00", 6));
    EXPECT_EQ(system.Commands[0].second, 56);
}

TEST(ScanDevices, AFailingInquiryRaisesTheSystemError)
{
    TScanStandIn system;
    // The device still opens; only its commands fail, so the error has to come out of Inquiry.
    system.AddDrive("sdx", {.Fails = true});
    const std::unique_ptr<IScsiDevice> device = system.Places().Devices->Open("/dev/sdx");
    ASSERT_TRUE(device);
    try {
        TScanDevices::Inquiry(*device);
        FAIL() << "no error";
    } catch (const EOSError &error) {
        EXPECT_EQ(error.ErrorCode(), EIO);
    }
}

TEST(ScanDevices, ANodeThatIsNoScsiDeviceRefusesTheRequest)
{
    // A pipe opens for reading and writing but knows no SG_IO: the system's refusal is the error.
    const QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::unique_ptr<IScsiDevice> device = OpenSgDevice(fifo);
    ASSERT_TRUE(device);
    EXPECT_THROW(TScanDevices::Inquiry(*device), EOSError);
    // Closes the pipe before its node is removed. Opening a missing node then gives null instead
    // of an exception.
    device.reset();
    QFile::remove(fifo);
    EXPECT_EQ(OpenSgDevice(fifo), nullptr);
}

} // namespace
