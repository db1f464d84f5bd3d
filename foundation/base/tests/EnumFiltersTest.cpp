/*
 * Runs identifiers through the enum text filters and compares the results with fixed texts. The
 * filters share one base class and differ in how much of the identifier they cut and how they
 * change the case of the rest, so a table can mix them through base pointers. The phrase filter
 * also splits words and has a table of its own.
 */
#include "foundation/base/ClassesX.EnumFilters.h"

#include <gtest/gtest.h>

#include <memory>

TEST(EnumFilters, DeriveTextsFromIdentifiers)
{
    const TEnumFilter plain;
    // The prefix is the leading run of lowercase letters. If nothing follows it, as in "größe" or
    // "none", the identifier is returned whole instead of empty.
    const TEnumFilterPrefix prefix;
    // Digits and lowercase letters count as prefix here: "m3a4Advertise" loses "m3a4", while
    // "abc123" would lose everything and stays whole.
    const TEnumFilterPrefixNum prefixNum;
    // Lowers just the first remaining character, umlauts included.
    const TEnumFilterPrefixLow prefixLow;
    // Lowers ASCII letters alone, so "cmpÄQ" becomes "Äq".
    const TEnumFilterPrefixLower prefixLower;
    const struct
    {
        const TEnumFilter *filter;
        const char *identifier;
        const char *text;
    } cases[] = {
        {&plain, "smMeasure", "smMeasure"},
        {&prefix, "smMeasure", "Measure"},
        {&prefix, "logSensor", "Sensor"},
        {&prefix, "m3Advertise", "3Advertise"},
        {&prefixNum, "m3Advertise", "Advertise"},
        {&prefixNum, "m3a4Advertise", "Advertise"},
        {&prefixLower, "cmpGE", "ge"},
        {&prefixLower, "cmpÄQ", "Äq"},
        {&prefixLow, "attrBox_id", "box_id"},
        {&prefixLow, "attrÄnderung", "änderung"},
        {&prefix, "iconEllipse_Hot", "Ellipse_Hot"},
        {&prefix, "größe", "größe"},
        {&prefixNum, "abc123", "abc123"},
        {&prefixLow, "none", "none"},
        {&prefixLower, "none", "none"},
        {&prefix, "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.filter->Filter(QString::fromUtf8(c.identifier)), QString::fromUtf8(c.text))
            << c.identifier;
}

TEST(EnumFilters, PhraseSplitsWordsAndAcronyms)
{
    // A run of capitals is an acronym, and lowercase letters after it start a new capitalised
    // word: "DBerstellung" gives "DB Erstellung". An underscore becomes a space without
    // capitalising, as in "Upload in XML".
    const TEnumFilterPhrase phrase;
    const struct
    {
        const char *identifier;
        const char *text;
    } cases[] = {
        {"debugKeineOptionenLaden", "Keine Optionen Laden"},
        {"debugKeineDBerstellung", "Keine DB Erstellung"},
        {"debugXMLupdateSaveRedirect", "XML Update Save Redirect"},
        {"debugKeinUpload_inXML", "Kein Upload in XML"},
        {"debugLogBLEdetails³", "Log BLE Details³"},
        {"debugLogBLEcredits³", "Log BLE Credits³"},
        {"debug¶DateiLaden", "¶Datei Laden"},
        {"debugA¶B", "A/B"},
        {"debugGrad°C§x¿y", "Grad.C\"x,y"},
        {"debugVollständig", "Vollständig"},
        {"debugOberflächeÄndern", "Oberfläche Ändern"},
        {"debugTest2Daten", "Test2 Daten"},
        {"debug", "debug"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(phrase.Filter(QString::fromUtf8(c.identifier)), QString::fromUtf8(c.text)) << c.identifier;
}

TEST(EnumFilters, BaseOptionsAreCaseSensitiveWithEmptyDefault)
{
    const std::unique_ptr<TEnumFilter> filter = std::make_unique<TEnumFilterPhrase>();
    EXPECT_EQ(filter->Options(), (TEnumFindOptions{efoCaseSensitive, efoDefaultEmpty}));
}
