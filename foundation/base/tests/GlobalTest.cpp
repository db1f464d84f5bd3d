/*
 * Checks the program-wide basics: fixed enum ordinals, the 64-byte string record, errors that
 * carry an inner error, German prompt texts, and the program's version and folders. The tests are
 * independent of each other. The version and folder test also depends on its surroundings, namely
 * the version resource and two environment variables.
 */
#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Global, StoredOrdinalsOfTheStandardsAreFixed)
{
    // Inserting or removing a member shifts the ordinals of those after it. The cases sample the
    // gap members and both ends; richtNil at 35 agrees with the count of 36.
    EXPECT_EQ(TEnumInfo<TRichtlinie>::DeclaredCount, 36);
    const struct
    {
        TRichtlinie value;
        int ordinal;
    } cases[] = {
        {richtKein, 0},  {richtGap1, 4},  {richtKfz1, 6},  {richtGap2, 8}, {richtGap3, 9},
        {richtAufz, 10}, {richtGap4, 15}, {richtGap6, 17}, {richtDB, 19},  {richtApta, 23},
        {richtVDV, 31},  {richtTutJ, 34}, {richtNil, 35},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(c.value), c.ordinal) << qPrintable(TEnumInfo<TRichtlinie>::Name(c.value));
    EXPECT_EQ(TEnumInfo<TRichtlinie>::Name(richtBaX2), QStringLiteral("richtBaX2"));
}

TEST(Global, SmallEnumerations)
{
    EXPECT_EQ(int(fUndef), 0);
    EXPECT_EQ(int(fGood), 2);
    EXPECT_EQ(int(smUnSync), 3);
    EXPECT_EQ(int(cd2To8Bit), 4);
    EXPECT_EQ(int(genFEM), 2);
    const char *texts[] = {"Sensor", "File", "DDE", "Data", "Remote"};
    // The texts are listed in ordinal order, so the index serves as the value.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TLoggerTypeStrings::AsString(TLoggerType(i)), QLatin1String(texts[i]));
    EXPECT_EQ(TLoggerTypeStrings::Decode(QStringLiteral("DDE")), logDDE);
}

TEST(Global, String64HoldsSixtyThreeSingleByteCharacters)
{
    const string64 text(QStringLiteral("Prüfstand €"));
    EXPECT_EQ(text.ToString(), QStringLiteral("Prüfstand €"));
    const QByteArray bytes = text.ToBytes();
    ASSERT_EQ(bytes.size(), 64);
    // The first byte is the length in characters. "Prüfstand €" has 11, each stored as one byte,
    // with ü as 0xFC and € as 0x80.
    EXPECT_EQ(bytes[0], 11);
    // The literal is split because the "f" after \xFC would otherwise be read as another hex
    // digit.
    EXPECT_EQ(bytes.mid(1, 11), QByteArray("Pr\xFC"
                                           "fstand \x80"));
    // One length byte and 11 characters leave 52 of the 64 bytes, which are filled with zeros.
    EXPECT_EQ(bytes.mid(12), QByteArray(52, '\0'));
    EXPECT_EQ(string64::FromBytes(bytes), text);

    // The length byte leaves room for 63 characters; the other seven are dropped without an error.
    const string64 cut(QString(70, QLatin1Char('x')));
    EXPECT_EQ(cut.ToString(), QString(63, QLatin1Char('x')));
    EXPECT_EQ(string64().ToString(), QString());
}

TEST(Global, String64RefusesBrokenStoredBytes)
{
    QByteArray bytes(64, 'a');
    // A length of 64 would reach past the end of the record, so it is refused, as is a record of
    // the wrong size.
    bytes[0] = char(64);
    EXPECT_THROW(string64::FromBytes(bytes), EConvertError);
    EXPECT_THROW(string64::FromBytes(QByteArray(63, '\0')), EConvertError);
    bytes[0] = char(2); // bytes after the length are no part of the text
    EXPECT_EQ(string64::FromBytes(bytes), string64(QStringLiteral("aa")));
}

TEST(Global, EMorvellantCarriesItsInnerException)
{
    try {
        try {
            throw ERangeError();
        } catch (...) {
            // current_exception is taken inside the handler, where the caught error is still the
            // active one.
            throw EMorvellant(QStringLiteral("Außen"), std::current_exception());
        }
    } catch (const EMorvellant &outer) {
        EXPECT_EQ(outer.message(), QStringLiteral("Außen"));
        ASSERT_TRUE(outer.InnerException());
        // Rethrowing shows that the inner error keeps its own type.
        EXPECT_THROW(std::rethrow_exception(outer.InnerException()), ERangeError);
    }
    EXPECT_FALSE(EMorvellant(QStringLiteral("x")).InnerException());
}

TEST(Global, PromptsFollowTheGenderOfTheNoun)
{
    const struct
    {
        // The gender comes from the argument and not from the noun, so one noun can show all three
        // articles.
        TGender gender;
        const char *select, *create;
    } cases[] = {
        {genNEU, "Bitte wählen Sie ein Gerät aus", "Bitte erstellen Sie ein Gerät"},
        {genMAL, "Bitte wählen Sie einen Gerät aus", "Bitte erstellen Sie einen Gerät"},
        {genFEM, "Bitte wählen Sie eine Gerät aus", "Bitte erstellen Sie eine Gerät"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SelectPromptText(QStringLiteral("Gerät"), c.gender), QString::fromUtf8(c.select));
        EXPECT_EQ(CreatePromptText(QStringLiteral("Gerät"), c.gender), QString::fromUtf8(c.create));
    }
    // Genders run from 0 to 2; values on either side give an empty text.
    EXPECT_EQ(SelectPromptText(QStringLiteral("x"), TGender(3)), QString());
    EXPECT_EQ(CreatePromptText(QStringLiteral("x"), TGender(-1)), QString());
    EXPECT_EQ(MeasurementCaption(12), QStringLiteral("Messung 12"));
}

TEST(Global, VersionAndFoldersOfTheProgram)
{
    EXPECT_EQ(ProgramVersion(), (TVersion{2, 5, 1, 17})); // the test program's version resource
    // The text joins major, minor and build, with the minor padded to two digits; the third part,
    // 1, is left out.
    EXPECT_EQ(ProgramVersionText(), QStringLiteral("2.05.17"));
    EXPECT_EQ(ProgramBuild(), 17);
    EXPECT_EQ(ProgramFolder(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath() + '/');

    // Both variables must be set before the test program starts, since the expected folders are
    // built from them.
    const QString userBase = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"));
    const QString commonBase = QDir::cleanPath(qEnvironmentVariable("MORVELLANT_COMMON_DATA"));
    EXPECT_EQ(UserDataFolder(), userBase + QStringLiteral("/Quarnetix/Morvellant/"));
    EXPECT_EQ(CommonDataFolder(), commonBase + QStringLiteral("/Quarnetix/Morvellant/"));
    // The base folders exist; the program's own subfolder is left to the first writer.
    EXPECT_TRUE(QFileInfo(commonBase).isDir());
    EXPECT_FALSE(QFileInfo::exists(CommonDataFolder()));
}
