/*
 * Checks registry access at two levels: the text form of registry exports, with its section paths
 * and raw value types, and typed reads, writes and copies on registry keys. Tests that touch the
 * registry use the fixture, which points both hives at a temporary folder through environment
 * variables; the purely textual ones do without it. UpdateRegistry joins the two levels: the text
 * is parsed, applied to the hives, and read back through ordinary registry objects.
 */
#include "templateproc/core/xml/RegFile.h"
#include "templateproc/core/xml/RegistryTyped.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts from empty hives of its own.
class Registry : public testing::Test
{
protected:
    // The old values are taken in the initialiser list, before the body overwrites the variables.
    Registry() : FOldUser(qgetenv("MORV_HKCU_DIR")), FOldMachine(qgetenv("MORV_HKLM_DIR"))
    {
        qputenv("MORV_HKCU_DIR", QFile::encodeName(FDir.filePath(QStringLiteral("user"))));
        qputenv("MORV_HKLM_DIR", QFile::encodeName(FDir.filePath(QStringLiteral("machine"))));
    }
    ~Registry() override
    {
        // Runs before the members are destroyed, so the variables no longer point at the folder
        // when FDir removes it.
        qputenv("MORV_HKCU_DIR", FOldUser);
        qputenv("MORV_HKLM_DIR", FOldMachine);
    }

    // A registry object on the key, created when missing.
    static std::unique_ptr<TZelRegistry> Key(HKEY root, const QString &path)
    {
        auto reg = std::make_unique<TZelRegistry>();
        reg->SetRootKey(root);
        // EXPECT is used because ASSERT needs a function without a return value. A test that reads
        // a key which should already exist gets an empty one if it does not, and notices that only
        // by its values.
        EXPECT_TRUE(reg->OpenKey(path, true));
        return reg;
    }

    // The bytes of a binary value.
    static QByteArray Binary(TZelRegistry &reg, const QString &name)
    {
        QByteArray buffer;
        // Reads at most 64 bytes, more than the values used here have. The buffer is cut to the
        // returned count, as it may be longer than the data.
        const int count = reg.ReadBinary(name, buffer, 64);
        return buffer.left(count);
    }

private:
    QTemporaryDir FDir;
    QByteArray FOldUser;
    QByteArray FOldMachine;
};

// A root counts only as the whole first part of the path, in any letter case: "HKLMX" is not HKLM
// with a rest, but an ordinary key below the current user. Paths without a root go there too, less
// a leading backslash.
TEST(RegPath, RootsByFullAndShortNames)
{
    const struct
    {
        const char *path;
        HKEY root;
        const char *key;
    } cases[] = {
        {"hklm\\Software\\X", HKEY_LOCAL_MACHINE, "Software\\X"},
        {"HKEY_LOCAL_MACHINE\\Software", HKEY_LOCAL_MACHINE, "Software"},
        {"Software\\X", HKEY_CURRENT_USER, "Software\\X"},
        {"\\Software\\X", HKEY_CURRENT_USER, "Software\\X"},
        {"HKCU", HKEY_CURRENT_USER, ""},
        {"hkey_classes_root\\.xml", HKEY_CLASSES_ROOT, ".xml"},
        {"HKCR\\CLSID", HKEY_CLASSES_ROOT, "CLSID"},
        {"HKUS\\.DEFAULT", HKEY_USERS, ".DEFAULT"},
        {"HKEY_CURRENT_CONFIG\\System", HKEY_CURRENT_CONFIG, "System"},
        {"HKLMX\\A", HKEY_CURRENT_USER, "HKLMX\\A"},
    };
    for (const auto &c : cases) {
        // The start value makes sure that a bare root such as "HKCU" really sets the key to an
        // empty text.
        QString key = QStringLiteral("unchanged");
        EXPECT_EQ(SplitRegPath(QLatin1String(c.path), key), c.root) << c.path;
        EXPECT_EQ(key, QLatin1String(c.key)) << c.path;
    }
}

TEST(RegFileText, TypesOfTheRawValues)
{
    TRegFile file;
    // The spelling decides the type: bare digits are an integer, the same digits in quotes a
    // string, and a "hex:" prefix in either case is binary. Other text, and a missing name, count
    // as string.
    file.SetText(QStringLiteral("[HKCU\\Software\\A]\nN=42\nQ=\"42\"\nB=hex:41,42\nH=HEX:00\nW=abc\n"));
    const struct
    {
        const char *name;
        TRegType type;
    } cases[] = {{"N", rtInteger}, {"Q", rtString}, {"B", rtBinary},
                 {"H", rtBinary},  {"W", rtString}, {"none", rtString}};
    for (const auto &c : cases)
        EXPECT_EQ(file.ReadType(QStringLiteral("HKCU\\Software\\A"), QLatin1String(c.name)), c.type)
            << c.name;
    EXPECT_EQ(file.ReadString(QStringLiteral("HKCU\\Software\\A"), QStringLiteral("Q"), QString()),
              QStringLiteral("42"));
    // The hex bytes 41 and 42 are the characters "AB".
    EXPECT_EQ(file.ReadBinary(QStringLiteral("HKCU\\Software\\A"), QStringLiteral("B")), QByteArray("AB"));

    // The length is passed so that the array holds exactly two bytes. The round trip covers a byte
    // above 127 and, further down, a negative number and a text with a space.
    file.WriteBinary(QStringLiteral("S"), QStringLiteral("Bin"), QByteArray("\x01\xFE", 2));
    file.WriteString(QStringLiteral("S"), QStringLiteral("Str"), QStringLiteral("a b"));
    file.WriteInteger(QStringLiteral("S"), QStringLiteral("Int"), -5);
    EXPECT_EQ(file.ReadType(QStringLiteral("S"), QStringLiteral("Bin")), rtBinary);
    EXPECT_EQ(file.ReadBinary(QStringLiteral("S"), QStringLiteral("Bin")), QByteArray("\x01\xFE", 2));
    EXPECT_EQ(file.ReadString(QStringLiteral("S"), QStringLiteral("Str"), QString()), QStringLiteral("a b"));
    EXPECT_EQ(file.ReadInteger(QStringLiteral("S"), QStringLiteral("Int"), 0), -5);
}

TEST_F(Registry, ExportTextIsAppliedKeyByKey)
{
    TRegFile file;
    // The "@" entry is the default value of the key, read back below with an empty name. The HKUS
    // section has no check of its own, but the HKLM one behind it shows that the work goes on to
    // the end of the text.
    file.SetText(QStringLiteral("[HKCU\\Software\\Zel\\A]\n@=\"Vorgabe\"\nS=\"Text\"\nN=42\nB=hex:41,42\n"
                                "[HKUS\\.DEFAULT\\X]\nN=1\n"
                                "[HKLM\\Software\\Zel]\nM=7\n"));
    file.UpdateRegistry();

    auto user = Key(HKEY_CURRENT_USER, QStringLiteral("Software\\Zel\\A"));
    QString text;
    user->ReadString(QString(), text);
    EXPECT_EQ(text, QStringLiteral("Vorgabe"));
    user->ReadString(QStringLiteral("S"), text);
    EXPECT_EQ(text, QStringLiteral("Text"));
    quint32 number = 0;
    user->ReadCardinal(QStringLiteral("N"), number);
    EXPECT_EQ(number, 42u);
    EXPECT_EQ(Binary(*user, QStringLiteral("B")), QByteArray("AB"));
    EXPECT_TRUE(user->ValueExists(QStringLiteral("B"), REG_BINARY));

    auto machine = Key(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Zel"));
    // Number still holds 42 from the other key, so a read that found nothing would fail the check
    // for 7.
    machine->ReadCardinal(QStringLiteral("M"), number);
    EXPECT_EQ(number, 7u);
}

TEST_F(Registry, TypedReadsTakeOnlyValuesOfTheirType)
{
    auto reg = Key(HKEY_CURRENT_USER, QStringLiteral("Software\\Typed"));
    reg->WriteString(QStringLiteral("Real"), QStringLiteral("12.5"));
    reg->WriteString(QStringLiteral("Word"), QStringLiteral("zwölf"));
    reg->WriteString(QStringLiteral("Long"), QString(300, QLatin1Char('x')));
    reg->WriteInteger(QStringLiteral("Dword"), 300);
    reg->WriteInteger(QStringLiteral("Zero"), 0);
    reg->WriteInt64(QStringLiteral("Qword"), 7);
    // As a little-endian number these bytes would be 1, but a binary value is not taken for an
    // integer.
    reg->WriteBinary(QStringLiteral("Bin"), QByteArray("\x01\x00\x00\x00", 4));

    // The Read methods leave the variable alone when the value is missing or of another type.
    // Three such reads in a row therefore have to keep the 9.
    quint32 cardinal = 9;
    reg->ReadCardinal(QStringLiteral("Real"), cardinal);
    reg->ReadCardinal(QStringLiteral("Bin"), cardinal);
    reg->ReadCardinal(QStringLiteral("Missing"), cardinal);
    EXPECT_EQ(cardinal, 9u);
    reg->ReadCardinal(QStringLiteral("Dword"), cardinal);
    EXPECT_EQ(cardinal, 300u);

    quint8 byte = 9;
    reg->ReadByte(QStringLiteral("Qword"), byte);
    EXPECT_EQ(byte, 9);
    // A number too large for the target is cut, not refused: 300 - 256 = 44.
    reg->ReadByte(QStringLiteral("Dword"), byte);
    EXPECT_EQ(byte, 44); // the low byte of 300

    bool flag = true;
    reg->ReadBool(QStringLiteral("Real"), flag);
    EXPECT_TRUE(flag);
    reg->ReadBool(QStringLiteral("Zero"), flag);
    EXPECT_FALSE(flag);

    // Reals are stored as text, so the integer 300 is not accepted, nor is a word that is no
    // number. The same holds for the long double overload below.
    double real = -1;
    reg->ReadReal(QStringLiteral("Dword"), real);
    reg->ReadReal(QStringLiteral("Word"), real);
    EXPECT_EQ(real, -1);
    reg->ReadReal(QStringLiteral("Real"), real);
    EXPECT_EQ(real, 12.5);
    long double extended = -1;
    reg->ReadReal(QStringLiteral("Word"), extended);
    EXPECT_EQ(extended, -1);
    reg->ReadReal(QStringLiteral("Real"), extended);
    EXPECT_EQ(extended, 12.5);

    EXPECT_EQ(reg->GetInt64(QStringLiteral("Qword"), -1), 7);
    // GetInt64 takes 64-bit values only; a 32-bit one yields the default.
    EXPECT_EQ(reg->GetInt64(QStringLiteral("Dword"), -1), -1);
    // The first two defaults are the opposite of the expected answer, so the result must come from
    // the stored number. In the third case the string is no flag, and the default is returned.
    EXPECT_TRUE(reg->GetBool(QStringLiteral("Dword"), false));
    EXPECT_FALSE(reg->GetBool(QStringLiteral("Zero"), true));
    EXPECT_TRUE(reg->GetBool(QStringLiteral("Real"), true));

    QString text = QStringLiteral("alt");
    reg->ReadLString(QStringLiteral("Dword"), text, 10);
    EXPECT_EQ(text, QStringLiteral("alt"));
    reg->ReadLString(QStringLiteral("Long"), text, 400);
    // The length is capped at 255 even if more is asked for; a smaller limit, such as the 10
    // below, cuts further.
    EXPECT_EQ(text.size(), 255);
    reg->ReadLString(QStringLiteral("Long"), text, 10);
    EXPECT_EQ(text, QString(10, QLatin1Char('x')));
}

TEST_F(Registry, StreamsAndWholeKeysAreCopied)
{
    auto source = Key(HKEY_CURRENT_USER, QStringLiteral("Software\\From"));
    QByteArray content("\x00\x01\x02\x03", 4);
    QBuffer stream(&content);
    stream.open(QIODevice::ReadOnly);
    // The stream stands at its last byte, yet all four are expected: the write starts from the
    // beginning, not from the current position.
    stream.seek(3);
    source->WriteBinaryStream(QStringLiteral("Stream"), stream);
    EXPECT_EQ(Binary(*source, QStringLiteral("Stream")), content);
    source->WriteString(QString(), QStringLiteral("Vorgabe"));
    source->WriteInteger(QStringLiteral("N"), 5);
    source->WriteBinary(QStringLiteral("Empty"), QByteArray());
    source->WriteExpandString(QStringLiteral("E"), QStringLiteral("%HOME%"));

    auto target = Key(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\To"));
    target->CopyFrom(*source);
    TRegDataInfoEx info;
    QString text;
    target->ReadString(QString(), text);
    EXPECT_EQ(text, QStringLiteral("Vorgabe"));
    EXPECT_TRUE(target->GetDataInfoEx(QStringLiteral("E"), info));
    // The entry keeps its expandable type in the copy and does not become a plain string with the
    // variable filled in.
    EXPECT_EQ(info.RegData, rdExpandStringEx);
    EXPECT_EQ(target->GetInteger(QStringLiteral("N"), 0), 5);
    EXPECT_EQ(Binary(*target, QStringLiteral("Stream")), content);
    // An empty binary value does not exist in the target after the copy.
    EXPECT_FALSE(target->ValueExists(QStringLiteral("Empty")));

    // An object on which no key was opened is accepted as a source: nothing is raised and the
    // target stays empty.
    TZelRegistry closed;
    auto untouched = Key(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Untouched"));
    untouched->CopyFrom(closed);
    EXPECT_TRUE(untouched->GetValueNames().isEmpty());
}

} // namespace
