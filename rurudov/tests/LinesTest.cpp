/*
 * Checks the plug-in's pure text functions and the port setting lists without a host, a port or a
 * stored setting. Tables of cases run through ExpandLineTemplate and FilterLines, while the port
 * settings are checked in both directions, from record to list index and from list choice back to
 * record. Expected texts are the German source texts, so the tests count on no translator being
 * installed.
 */
#include "foundation/base/Exceptions.h"
#include "rurudov/Communications.Lists.h"
#include "rurudov/Rurudov.Lines.h"
#include "rurudov/Rurudov.Main.h"
#include "testsupport/Caught.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {
const QStringList AB = {QStringLiteral("A"), QStringLiteral("B")};

TEST(ExpandLineTemplate, ReplacesEachPlaceholderByItsLine)
{
    const struct
    {
        const char *Template;
        QStringList Lines;
        const char *Expected;
    } cases[] = {
        {"%1 %2", AB, "A B"},
        {"%2%1", AB, "BA"},
        {"%0", AB, ""},
        {"%3", AB, ""},
        {"x%3y", AB, "xy"},
        {"%", AB, "%"},
        {"50 %", AB, "50 %"},
        {"% 1", AB, "% 1"},
        {"%%1", AB, "%A"},
        {"%01", AB, "A"},
        {"%1b", AB, "Ab"},
        {"ohne", AB, "ohne"},
        {"", AB, ""},
        {"%1-%2", {}, "-"},
        // An inserted line is not scanned again.
        {"%1%2", {QStringLiteral("%2"), QStringLiteral("X")}, "%2X"},
        // The digit run is read whole.
        {"%12", QStringList(12, QStringLiteral("L")) << QStringLiteral("zwölf"), "L"},
    };
    // The template is printed on failure, since the loop gives every case the same source line.
    for (const auto &c : cases)
        EXPECT_EQ(ExpandLineTemplate(QString::fromUtf8(c.Template), c.Lines, 1),
                  QString::fromUtf8(c.Expected))
            << c.Template;
    // With base 0 the same placeholders move by one: "%0" is now the first line instead of an
    // empty place.
    EXPECT_EQ(ExpandLineTemplate(QStringLiteral("%0%1"), AB, 0), QStringLiteral("AB")) << "base 0";
}

TEST(ExpandLineTemplate, ADigitRunBeyond32BitsRaisesTheConversionError)
{
    // The largest 32-bit value is still a valid number; it merely names a line that does not
    // exist. One more raises the error.
    EXPECT_EQ(ExpandLineTemplate(QStringLiteral("%2147483647"), AB, 1), QString());
    const auto error =
        Caught<EConvertError>([] { ExpandLineTemplate(QStringLiteral("x %2147483648"), AB, 1); });
    // The message quotes the digits alone, without the percent sign or the text before it.
    EXPECT_EQ(error.message(), QStringLiteral("'2147483648' ist kein gültiger Integerwert"));
}

TEST(FilterLines, KeepsAndCutsByTheRule)
{
    // The two lengths lie on either side of the count 15: the first is dropped whole, the second
    // leaves only its "Y".
    const QString fifteen(15, QLatin1Char('x'));
    const QString sixteen = fifteen + QLatin1Char('Y');
    const struct
    {
        TFilter Filter;
        int Anzahl;
        QStringList Lines;
        QStringList Expected;
    } cases[] = {
        {filtNone, 15, {"a", "", "T:F;A;B"}, {"a", "", "T:F;A;B"}},
        {filtTNSemi, 15, {"T:F;A;B;C"}, {"B;C"}},
        {filtTNSemi, 15, {"T:F;A"}, {}},
        {filtTNSemi, 15, {"X:F;A;B"}, {}},
        {filtTNSemi, 15, {"t:F;A;B"}, {}},
        {filtTNSemi, 15, {"T:F;;"}, {""}},
        // The first ";" counts from the fourth character on.
        {filtTNSemi, 15, {"T:F"}, {}},
        {filtTNSemi, 15, {"T:F;1;Kunde", "Rest", "T:F;2;Objekt"}, {"Kunde", "Objekt"}},
        {filtCount, 15, {fifteen, sixteen}, {"Y"}},
        {filtCount, 0, {"a", sixteen}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterLines(c.Lines, c.Filter, c.Anzahl), c.Expected)
            << c.Filter << " " << c.Lines.join('|').toStdString();
}

TEST(CommSettings, ListsAndConversions)
{
    EXPECT_EQ(GetCommSettingCaptions(),
              QStringList({"Serieller Port für die Kommunikation", "Anzahl der Bits pro Sekunde",
                           "Anzahl der Datenbits", "Anzahl der Stoppbits", "Paritätsprüfung"}));
    EXPECT_EQ(FillBaudRates().size(), 15);
    EXPECT_EQ(FillBaudRates().first(), QStringLiteral("110"));
    EXPECT_EQ(FillBaudRates().last(), QStringLiteral("256000"));
    EXPECT_EQ(FillDataBits(), QStringList({"4", "5", "6", "7", "8"}));
    EXPECT_EQ(FillParities(), QStringList({"Keine", "Ungerade", "Gerade", "Markierung", "Leerzeichen"}));
    {
        // A default-constructed QLocale takes over the current default. It is kept because the
        // decimal sign in the stop bit list follows that default, and it is set again at the end
        // so that other tests are not affected. A failed EXPECT does not leave the block.
        const QLocale former;
        QLocale::setDefault(QLocale(QLocale::German));
        EXPECT_EQ(FillStopBits(), QStringList({"1", "1,5", "2"}));
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(FillStopBits(), QStringList({"1", "1.5", "2"}));
        QLocale::setDefault(former);
    }

    TCommParam param;
    param.Port = QStringLiteral("/dev/ttyS1");
    param.BaudRate = 9600;
    param.DataBits = 8;
    param.StopBits = 1;
    param.Parity = 2;
    const QStringList ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
    // The port is looked up in the list passed in, here as its second entry; an empty list gives
    // -1.
    EXPECT_EQ(CommSettingIndex(0, param, ports), 1);
    EXPECT_EQ(CommSettingIndex(0, param, {}), -1);
    // 9600 is the seventh baud rate of the list; 250000, set next, is not in it and gives -1.
    EXPECT_EQ(CommSettingIndex(1, param, FillBaudRates()), 6);
    param.BaudRate = 250000;
    EXPECT_EQ(CommSettingIndex(1, param, FillBaudRates()), -1);
    // The last three settings need no list. Eight data bits give 4 because the list starts at 4
    // bits; stop bits and parity are themselves the index, so StopBits 1 means the entry "1.5".
    EXPECT_EQ(CommSettingIndex(2, param, {}), 4);
    EXPECT_EQ(CommSettingIndex(3, param, {}), 1);
    EXPECT_EQ(CommSettingIndex(4, param, {}), 2);
    // A setting number beyond the five gives index 0, and further down it leaves the record
    // unchanged.
    EXPECT_EQ(CommSettingIndex(5, param, ports), 0);

    // The port comes from the text, and the index 7 beside it has no effect.
    EXPECT_EQ(SetCommSetting(0, param, QStringLiteral("/dev/ttyUSB0"), 7).Port,
              QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SetCommSetting(1, param, QStringLiteral("19200"), 0).BaudRate, 19200);
    // The way back from line index to value: entry 0 is 4 data bits.
    EXPECT_EQ(SetCommSetting(2, param, QString(), 0).DataBits, 4);
    EXPECT_EQ(SetCommSetting(3, param, QString(), 2).StopBits, 2);
    EXPECT_EQ(SetCommSetting(4, param, QString(), 3).Parity, 3);
    EXPECT_EQ(SetCommSetting(5, param, QStringLiteral("1"), 1), param);
    // A baud rate that is no number (an empty list reads back empty) raises; the caller keeps its record.
    Caught<EConvertError>([&] { SetCommSetting(1, param, QString(), 0); });
    // The text ends in two capital letters O, not zeros, so it must be refused as a whole and not
    // read as 96.
    Caught<EConvertError>([&] { SetCommSetting(1, param, QStringLiteral("96OO"), 0); });
}
} // namespace
