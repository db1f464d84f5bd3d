#include "FtdiStandIn.h"

#include "box/transport/Sensor.Report.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {} // namespace

TEST(D2xxBinding, MissingLibraryFailsAndIsTriedAgainOnNextUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("libftd2xx.so");
    TD2XX::SetLibraryPath(path);
    // The second round shows that a failed load is not remembered as a usable instance.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const EFT_Error e = Caught<EFT_Error>([] { TD2XX::GetInstance(); });
        EXPECT_EQ(e.ErrorCode(), 100);
        EXPECT_EQ(e.message(), "libftd2xx.so is missing");
    }
    // The library now appears at the path set earlier, so the next use must load it without
    // another SetLibraryPath call.
    ASSERT_TRUE(QFile::copy(MORV_FTD2XX_STANDIN, path));
    EXPECT_NO_THROW(TD2XX::GetInstance().CreateDeviceInfoList());
    // Frees the shared binding while the temporary directory holding its library still exists.
    TD2XX::FreeInstance();
}

TEST(D2xxBinding, LibraryLackingAnEntryPointIsRefused)
{
    // A binding built directly leaves the shared instance out of this. Entry points are looked up
    // while loading, so a gap shows here and not at the first call that needs it.
    const EFT_Error e = Caught<EFT_Error>([] { TD2XX binding(MORV_FTD2XX_STANDIN_INCOMPLETE); });
    EXPECT_EQ(e.ErrorCode(), 100);
    EXPECT_TRUE(e.message().contains("FT_EEPROM_Program")) << e.message().toStdString();
}

TEST(D2xxBinding, StatusTexts)
{
    struct Case
    {
        uint32_t status;
        const char *message;
    };
    // Known codes get a text of their own; 19 has none and falls back to its number.
    const Case cases[] = {
        {1, "FT_Open - Invalid handle..."},     {4, "FT_Open - General IO error..."},
        {16, "FT_Open - Invalid arguments..."}, {17, "FT_Open - Not supported"},
        {18, "FT_Open - Other error ..."},      {19, "FT_Open - Error 19"},
    };
    EXPECT_NO_THROW(TD2XX::Check("Open", 0));
    for (const Case &c : cases) {
        const EFT_Error e = Caught<EFT_Error>([&] { TD2XX::Check("Open", c.status); });
        EXPECT_EQ(e.ErrorCode(), static_cast<int>(c.status));
        EXPECT_EQ(e.message(), c.message);
    }
}

class D2xxStandIn : public testing::Test
{
protected:
    FtdiStandIn standIn;
};

TEST_F(D2xxStandIn, ListsChipsWithLocationAndDescription)
{
    standIn.AddChip(9, 0x2113, "FT12345", "Quarnetix OT3");
    // A chip with location 0 stays in the list and passes the 0 on; it is up to callers to treat
    // it as unknown.
    standIn.AddChip(6, 0, "FT99", "");
    TD2XX &d2xx = TD2XX::GetInstance();
    // The details below are fetched by index into this list, so it has to be created first.
    ASSERT_EQ(d2xx.CreateDeviceInfoList(), 2u);
    const TD2XX::TDeviceInfoNode first = d2xx.GetDeviceInfoDetail(0);
    EXPECT_EQ(first.DeviceType, TD2XX::DeviceTypeXSeries);
    EXPECT_EQ(first.LocID, 0x2113u);
    EXPECT_EQ(first.Description, "Quarnetix OT3");
    EXPECT_EQ(first.SerialNumber, "FT12345");
    EXPECT_EQ(d2xx.GetDeviceInfoDetail(1).LocID, 0u);
}

TEST_F(D2xxStandIn, FailedCallsRaiseWithTheOperationName)
{
    standIn.AddChip(9, 0x21, "A", "B");
    TD2XX &d2xx = TD2XX::GetInstance();
    standIn.Fail("FT_Open", 17);
    EXPECT_EQ(Caught<EFT_Error>([&] { d2xx.Open(0); }).message(), "FT_Open - Not supported");
    // The message carries the binding's own operation name, so a failure in FT_OpenEx reads
    // "FT_Open.Location".
    standIn.Fail("FT_OpenEx", 2);
    EXPECT_EQ(Caught<EFT_Error>([&] { d2xx.OpenByLocation(0x21); }).message(),
              "FT_Open.Location - Device not found...");
    standIn.Fail("FT_CreateDeviceInfoList", 5);
    EXPECT_EQ(Caught<EFT_Error>([&] { d2xx.CreateDeviceInfoList(); }).ErrorCode(), 5);
}

TEST_F(D2xxStandIn, ProgramsTheDescriptionKeepingTheImage)
{
    standIn.AddChip(9, 0x21, "FT1", "Quarnetix OTR2");
    TD2XX &d2xx = TD2XX::GetInstance();
    d2xx.OpenByLocation(0x21);
    EXPECT_EQ(d2xx.GetDeviceInfo().Description, "Quarnetix OTR2");
    TFT_ProgramXSeries image = TFT_ProgramXSeries::ForDeviceType(9);
    TFT_ProgramInfo info;
    // The read fills both the image and the texts. The same image is written back with just the
    // description changed, which keeps the chip's other settings.
    d2xx.EEPROM_Read_XSeries(image, info);
    EXPECT_EQ(image.DeviceType(), 9u);
    EXPECT_EQ(info.Manufacturer, "Quarnetix");
    // 70 characters are too many: the description ends up cut to 63.
    info.Description = QByteArray(70, 'x');
    d2xx.EEPROM_Program_XSeries(image, info);
    d2xx.Close();
    EXPECT_EQ(standIn.ProgramCount(), 1);
    EXPECT_EQ(standIn.Description(0), QByteArray(63, 'x'));
    EXPECT_EQ(standIn.OpenCount(), 0);
}

TEST_F(D2xxStandIn, ComPortNumberOfTheOpenChip)
{
    standIn.AddChip(9, 0x0107, "A", "B");
    TD2XX &d2xx = TD2XX::GetInstance();
    d2xx.Open(0);
    EXPECT_EQ(d2xx.GetComPortNumber(), 7);
    d2xx.Close();
}

TEST_F(D2xxStandIn, ReportListsEveryReadableChip)
{
    standIn.AddChip(9, 0x0107, "FT1", "Quarnetix OT3");
    standIn.AddChip(6, 0, "FT2", "");
    standIn.AddChip(9, 0x0108, "FT3", "Quarnetix OTR2");
    TDeviceReport report;
    // The failure hits a single open, so of the three chips the later two are still reported.
    standIn.Fail("FT_Open", 4);
    report.Report(devD2XX);
    // The first chip failed to open and is left out; the second has no location and so no port.
    ASSERT_EQ(report.List().size(), 2u);
    const TDeviceItem &second = *report.List()[0];
    // With no description the name falls back to the chip's index in the driver list, which is 1
    // even though this is the first item reported. The serial number fills the description.
    EXPECT_EQ(second.Name, "Device 1");
    EXPECT_EQ(second.Description, "FT2");
    // An absent key gives an empty string, so the Port check below passes whether the entry is
    // empty or left out.
    const auto detail = [](const TDeviceItem &item, const QString &name) {
        for (const auto &[key, value] : item.Details)
            if (key == name)
                return value;
        return QString();
    };
    EXPECT_TRUE(detail(second, "Port").isEmpty());
    EXPECT_EQ(detail(second, "Location"), "00000000");
    const TDeviceItem &third = *report.List()[1];
    EXPECT_EQ(third.Name, "Quarnetix OTR2");
    EXPECT_EQ(detail(third, "Port"), "COM8");
    EXPECT_EQ(detail(third, "Location"), "00000108");
    EXPECT_EQ(detail(third, "DeviceType"), "9");
    EXPECT_EQ(standIn.OpenCount(), 0);
}

TEST(DeviceReport, SystemClassesAreListedWithoutFailing)
{
    TDeviceReport report;
    // What is found depends on the machine, and empty lists pass. The report object is reused, so
    // items left over from the previous type would fail the DevType check.
    for (const TDeviceType type : {devUSB, devBLE, devCOM}) {
        EXPECT_NO_THROW(report.Report(type));
        for (const auto &item : report.List()) {
            EXPECT_EQ(item->DevType, type);
            EXPECT_FALSE(item->Name.isEmpty());
        }
    }
}
