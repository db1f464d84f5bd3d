/*
 * Checks the file kinds through their public functions: recognising a kind from a name, completing
 * a name and reading single rows. The expected values also guard the order of the table, because a
 * shifted row would give a kind the wrong extension or caption.
 */
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/startup/Files.Format.h"

#include <gtest/gtest.h>

namespace {

TEST(FilesFormat, KindsByTheirDefaultExtension)
{
    // A dot in a folder name, a bare trailing dot and an extension found only in a mask all give
    // ftNone; of several dots the last one counts.
    const struct
    {
        const char *name;
        TFileFormat expected;
    } cases[] = {
        {"a.QZDX", ftQzdx},
        {"a.htm", ftNone},
        {"a.", ftNone},
        {"a", ftNone},
        {"a.accdb", ftAcc},
        {"a.mdb", ftMdb},
        {"/x.qzd/readme", ftNone},
        {"dir/b.Js", ftJs},
        {"c.tar.xml", ftXml},
        {"d.sqlite", ftSQLi},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetFileFormat(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(FilesFormat, EnsuringAnExtension)
{
    // Masks work one way: ftQzdx lists "*.qzd" and accepts "m.qzd", whereas ftQzd does not list
    // "*.qzdx" and so appends its own extension.
    const struct
    {
        TFileFormat format;
        const char *name;
        const char *expected;
    } cases[] = {
        {ftJpg, "x", "x.jpg"},         {ftJpg, "x.jpg", "x.jpg"},       {ftJpg, "x.jpeg", "x.jpeg"},
        {ftJpg, "x.JPG", "x.JPG.jpg"}, {ftJpg, "x.png", "x.png.jpg"},   {ftHtm, "page.htm", "page.htm"},
        {ftQzdx, "m.qzd", "m.qzd"},    {ftQzd, "m.qzdx", "m.qzdx.qzd"},
    };
    for (const auto &c : cases) {
        QString name = QString::fromUtf8(c.name);
        EnsureFileFormatExt(name, c.format);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.name;
    }
    QString name = QStringLiteral("x");
    EXPECT_THROW(EnsureFileFormatExt(name, ftNone), ERangeError);
}

TEST(FilesFormat, RowsHoldTheirCaptions)
{
    // Rows from the start, the middle and the end are sampled, so a missing or doubled row in
    // between shows up.
    EXPECT_EQ(FileFormatDef(ftQzdx).Caption(), QStringLiteral("Morvellant Messdatei"));
    EXPECT_EQ(FileFormatDef(ftUdl).Caption(), QStringLiteral("Datenverküpfung"));
    EXPECT_EQ(QString::fromLatin1(FileFormatDef(ftJs).Ext), QStringLiteral("js"));
    EXPECT_EQ(QString::fromLatin1(FileFormatDef(ftImg).Masks),
              QStringLiteral("*.png;*.jpg;*.jpeg;*.jpe;*.emf;*.wmf;*.bmp;*.ico"));
}

} // namespace
