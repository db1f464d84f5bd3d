/*
 * Checks the options against the registry itself: defaults, saving and loading, a change of
 * layout, several instances, upload numbers sent between them and command line switches. Loaded
 * makes a fresh object over the same temporary hives, so a second call shows what was stored
 * rather than what is in memory. Poke and Stored go past the options straight to the keys. Debug
 * flags and the instance name are process-wide state, which the tests set at the point where it
 * should take effect and the fixture clears afterwards.
 */
#include "app/options/Unit_Options.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <QStandardPaths>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Key of the first instance. Further instances append a dash and their number or name, such as
// "-2" or "-Labor".
const QString Product = QStringLiteral("Software\\Quarnetix\\Morvellant");

class OptionsTest : public testing::Test
{
protected:
    // Without this reset a test that suppresses saving or names an instance would change the
    // outcome of the tests after it.
    void TearDown() override
    {
        SetDebugFlags({});
        InstanceNumber = 0;
        InstanceName.clear();
    }

    std::unique_ptr<TOptions> Loaded(const QStringList &arguments = {QStringLiteral("Morvellant")})
    {
        auto options = std::make_unique<TOptions>();
        // Set before Load so that no message is missed. The lambda writes into the fixture, so the
        // options must not outlive it.
        options->SetBroadcast([this](int code, qint32 value) { broadcasts.push_back({code, value}); });
        options->Load(arguments);
        return options;
    }

    static void Poke(const QString &key, const QString &name, qint32 value)
    {
        TRegistry reg;
        // The second argument creates the key if it is missing, so a test can prepare a registry
        // that no options object has touched.
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteInteger(name, value);
    }

    static QString Stored(const QString &key, const QString &name)
    {
        TRegistry reg(KEY_READ);
        // Opens without creating, and tells a missing value from a missing key; the layout test
        // relies on the difference.
        return reg.OpenKey(key, false) ? reg.GetString(name, QStringLiteral("<none>"))
                                       : QStringLiteral("<no key>");
    }

    TempHives hives;
    // Pairs of message code and value, in the order in which they were sent.
    std::vector<std::pair<int, qint32>> broadcasts;
};

TEST_F(OptionsTest, AFirstStartStoresOnlyTheLayoutMarkAndGivesEveryDefault)
{
    const auto options = Loaded();
    // ElementsAre demands the complete dump, so loading may write nothing besides RegID; defaults
    // stay out of the registry until they are saved.
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER),
                ElementsAre(QStringLiteral("Software"), QStringLiteral("Software\\Quarnetix"), Product,
                            Product + QStringLiteral(":RegID=dword:1")));
    EXPECT_EQ(options->RegID, 1);
    EXPECT_EQ(options->Locale(), 3072u);
    EXPECT_EQ(options->UpLoadNr(), 0);
    EXPECT_FALSE(options->AllowMulti);
    EXPECT_TRUE(options->AutoUpload);
    EXPECT_EQ(options->SensFlags, (TSensFlags{sfAutoDelete, sfOpenLast, sfCompress}));
    EXPECT_EQ(options->Port, QStringLiteral("Auto"));
    EXPECT_EQ(options->SensType, btNone);
    EXPECT_EQ(options->UpLoadId, (TMessIndex{0, 0}));
    EXPECT_EQ(options->Richtlinie, richtKein);
    EXPECT_EQ(options->Style, QStringLiteral("Windows"));
    // This is 0x00DDFFDD in hexadecimal.
    EXPECT_EQ(options->ValidColor, 14548957);
    // 63 is 0x3F, so the six lowest flags are set; the export flags below have the same pattern.
    EXPECT_EQ(options->DisplFlags.bytes()[0], 63);
    EXPECT_EQ(options->Mittelzeit, 1000u);
    EXPECT_EQ(options->History, 4);
    EXPECT_EQ(options->Margin, (TRect{6, 2, 2, 2}));
    EXPECT_TRUE(options->Marker);
    EXPECT_EQ(options->ExpFlags.bytes()[0], 63);
    EXPECT_EQ(options->ExpDelta, 4);
    EXPECT_EQ(options->AdcFullScale, 0x7000);
    EXPECT_EQ(options->User.Margin, 8);
    EXPECT_EQ(options->User.Info, TUserInfo{});
    EXPECT_EQ(options->RefPort, QStringLiteral("None"));
    EXPECT_EQ(options->WegPort, QStringLiteral("None"));
    EXPECT_EQ(options->StabTol, 5);
    EXPECT_EQ(options->StabRoh, 10);
    EXPECT_EQ(options->StabZeit, 3000);
    EXPECT_EQ(options->MessIndex, (TMessIndex{1, 0}));
    EXPECT_EQ(options->MessModus, rSingle);
    EXPECT_EQ(options->ExportOpt.DefaultName, QStringLiteral("ExportOpt"));
    EXPECT_EQ(options->ExportOpt.ValSeperator, esSemicolon);
    EXPECT_EQ(options->ExportOpt.DecSeperator, dsComma);
    EXPECT_EQ(options->SensPath, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                     QStringLiteral("/Morvellant"));
    EXPECT_FALSE(options->Automation);
    EXPECT_FALSE(options->PrevUpload);
}

// Applied both to the object that is saved and to the one that serves as expectation, so values
// are written down once. They differ from the defaults checked above; a field that is not saved or
// not loaded therefore shows up. A new option needs a line here and a comparison in the next test.
void ChangeEverything(TOptions &o)
{
    o.DisplFlags = {dfShowHint};
    o.Style = QStringLiteral("Fusion");
    o.ValidColor = 0x123456;
    o.Mittelzeit = 250;
    o.History = 9;
    o.Zoom = 3;
    o.Charts = 1;
    // 16 takes two hexadecimal digits and so makes its place in the stored bytes easy to
    // recognise.
    o.Margin = {1, 2, 3, 16};
    o.Marker = false;
    o.ExpFlags = {efData, efSensor};
    o.ExpDelta = 500;
    o.ExportPath = QStringLiteral("/tmp/export");
    // The empty third entry has to keep its place; if it were dropped, the entries after it would
    // move up.
    o.User.Info = {QStringLiteral("Prüfer"), QStringLiteral("Firma"), QString(), QStringLiteral("Ort"),
                   QStringLiteral("Tel")};
    o.User.Logo = QStringLiteral("/logo.png");
    o.User.Margin = 40;
    o.Port = QStringLiteral("/dev/ttyUSB0");
    o.RefPort = QStringLiteral("/dev/ttyUSB1");
    o.WegPort = QStringLiteral("/dev/ttyS0");
    o.StabTol = 6;
    o.StabRoh = 11;
    o.StabZeit = 4000;
    o.CalFile = QStringLiteral("cal.xml");
    o.SensFlags = {sfSnInFileName, sfPrevUpload};
    o.SensPath = QStringLiteral("/data/uploads");
    o.SensType = btOT3;
    o.SensRefType = btOTR2;
    o.SensConfig = QStringLiteral("box.ini");
    o.UpLoadId = {7, 8};
    o.MessIndex = {2, 3};
    o.MessModus = rQuintAuto;
    o.Richtlinie = richtBahn;
    o.AdcFullScale = 30000;
    o.AutoUpload = false;
    o.AllowMulti = true;
    o.RemoteDelay = 125;
    o.ExportOpt.Format = expQDAS;
    o.ExportOpt.AutoExport = true;
    o.ExportOpt.MultiLines = true;
    o.ExportOpt.Header = true;
    o.ExportOpt.DateForm = edStamp;
    o.ExportOpt.ValSeperator = esPipe;
    o.ExportOpt.DecSeperator = dsPeriod;
    o.ExportOpt.AutoMode = xamFix;
    o.ExportOpt.LabelImport = true;
    o.ExportOpt.DefaultName = QStringLiteral("Ergebnis");
    o.ExportOpt.ManuPath = QStringLiteral("/m.csv");
    o.ExportOpt.FixPath = QStringLiteral("/f.csv");
}

TEST_F(OptionsTest, EveryChangedOptionSurvivesSaveAndLoad)
{
    {
        const auto options = Loaded();
        // Locale and upload number have setters of their own and are not part of ChangeEverything,
        // so they are compared with plain numbers below.
        options->SetLocale(1031);
        options->SetUpLoadNr(12);
        ChangeEverything(*options);
        options->Save();
    }
    // Not loaded from the registry: just the fields that ChangeEverything assigns are fit for
    // comparison.
    TOptions expected;
    ChangeEverything(expected);
    const auto o = Loaded();
    EXPECT_EQ(o->Locale(), 1031u);
    EXPECT_EQ(o->UpLoadNr(), 12);
    EXPECT_EQ(o->DisplFlags, expected.DisplFlags);
    EXPECT_EQ(o->Style, expected.Style);
    EXPECT_EQ(o->ValidColor, expected.ValidColor);
    EXPECT_EQ(o->Mittelzeit, expected.Mittelzeit);
    EXPECT_EQ(o->History, expected.History);
    EXPECT_EQ(o->Zoom, expected.Zoom);
    EXPECT_EQ(o->Charts, expected.Charts);
    EXPECT_EQ(o->Margin, expected.Margin);
    EXPECT_EQ(o->Marker, expected.Marker);
    EXPECT_EQ(o->ExpFlags, expected.ExpFlags);
    EXPECT_EQ(o->ExpDelta, expected.ExpDelta);
    EXPECT_EQ(o->ExportPath, expected.ExportPath);
    EXPECT_EQ(o->User.Info, expected.User.Info);
    EXPECT_EQ(o->User.Logo, expected.User.Logo);
    EXPECT_EQ(o->User.Margin, expected.User.Margin);
    EXPECT_EQ(o->Port, expected.Port);
    EXPECT_EQ(o->RefPort, expected.RefPort);
    EXPECT_EQ(o->WegPort, expected.WegPort);
    EXPECT_EQ(o->StabTol, expected.StabTol);
    EXPECT_EQ(o->StabRoh, expected.StabRoh);
    EXPECT_EQ(o->StabZeit, expected.StabZeit);
    EXPECT_EQ(o->CalFile, expected.CalFile);
    EXPECT_EQ(o->SensFlags, expected.SensFlags);
    EXPECT_EQ(o->SensPath, expected.SensPath);
    EXPECT_EQ(o->SensType, expected.SensType);
    EXPECT_EQ(o->SensRefType, expected.SensRefType);
    EXPECT_EQ(o->SensConfig, expected.SensConfig);
    EXPECT_EQ(o->UpLoadId, expected.UpLoadId);
    EXPECT_EQ(o->MessIndex, expected.MessIndex);
    EXPECT_EQ(o->MessModus, expected.MessModus);
    EXPECT_EQ(o->Richtlinie, expected.Richtlinie);
    EXPECT_EQ(o->AdcFullScale, expected.AdcFullScale);
    EXPECT_EQ(o->AutoUpload, expected.AutoUpload);
    EXPECT_EQ(o->AllowMulti, expected.AllowMulti);
    EXPECT_EQ(o->RemoteDelay, expected.RemoteDelay);
    EXPECT_EQ(o->ExportOpt.Format, expected.ExportOpt.Format);
    EXPECT_EQ(o->ExportOpt.AutoExport, expected.ExportOpt.AutoExport);
    EXPECT_EQ(o->ExportOpt.MultiLines, expected.ExportOpt.MultiLines);
    EXPECT_EQ(o->ExportOpt.Header, expected.ExportOpt.Header);
    EXPECT_EQ(o->ExportOpt.DateForm, expected.ExportOpt.DateForm);
    EXPECT_EQ(o->ExportOpt.ValSeperator, expected.ExportOpt.ValSeperator);
    EXPECT_EQ(o->ExportOpt.DecSeperator, expected.ExportOpt.DecSeperator);
    EXPECT_EQ(o->ExportOpt.AutoMode, expected.ExportOpt.AutoMode);
    EXPECT_EQ(o->ExportOpt.LabelImport, expected.ExportOpt.LabelImport);
    EXPECT_EQ(o->ExportOpt.DefaultName, expected.ExportOpt.DefaultName);
    EXPECT_EQ(o->ExportOpt.ManuPath, expected.ExportOpt.ManuPath);
    EXPECT_EQ(o->ExportOpt.FixPath, expected.ExportOpt.FixPath);
    EXPECT_TRUE(o->PrevUpload); // from sfPrevUpload

    const QStringList dump = DumpHive(HKEY_CURRENT_USER, Product);
    // Pins the stored form, which a mere round trip would not notice changing. The margins are
    // four 32-bit numbers with the low byte first, so 16 reads 10000000. The export flags 28 are
    // bits 3 and 5. The upload ident {7, 8} becomes 0708, while the measurement index lies under
    // the key of the sensor type, here OT3.
    EXPECT_THAT(
        dump,
        testing::IsSupersetOf(
            {Product + QStringLiteral(":Sensor=hex:0101"), Product + QStringLiteral(":Display=hex:08"),
             Product + QStringLiteral(":Ränder=hex:01000000020000000300000010000000"),
             Product + QStringLiteral(":ExportFlags=hex:28"),
             Product + QStringLiteral(":ExportOpt=sz:/tmp/export"),
             Product + QStringLiteral(":Index=hex:0708"), Product + QStringLiteral("\\OT3:Index=hex:0203"),
             Product + QStringLiteral("\\User:Info0=sz:Prüfer"),
             Product + QStringLiteral("\\User:Info4=sz:Tel")}));
}

TEST_F(OptionsTest, StoredOptionsOfAnotherLayoutAreDeletedWholesale)
{
    // The current mark is 1, so a 2 stands for a foreign layout. Values, a subkey and the key of a
    // second instance are planted to see how far the deletion reaches.
    Poke(Product, QStringLiteral("RegID"), 2);
    Poke(Product, QStringLiteral("History"), 9);
    Poke(Product + QStringLiteral("\\Windows\\Main"), QStringLiteral("Left"), 5);
    Poke(Product + QStringLiteral("-2"), QStringLiteral("SensorTyp"), btOT3);
    const auto options = Loaded();
    EXPECT_EQ(options->History, 4);
    // The History of 9 and the whole Windows branch are gone; what remains is the key with its new
    // mark.
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER, Product),
                ElementsAre(Product, Product + QStringLiteral(":RegID=dword:1")));
    EXPECT_EQ(Stored(Product + QStringLiteral("-2"), QStringLiteral("SensorTyp")), QStringLiteral("<none>"));
    TRegistry reg(KEY_READ);
    EXPECT_TRUE(reg.KeyExists(Product + QStringLiteral("-2")));
}

TEST_F(OptionsTest, SuppressedSavingStillStoresTheLocale)
{
    const auto options = Loaded();
    // Set after loading, so it affects just the Save below.
    SetDebugFlags({debugKeineOptionenSpeichern});
    options->Port = QStringLiteral("/dev/ttyACM0");
    options->Save();
    // SetLocale writes at once and does not go through Save, which is why the flag does not stop
    // it.
    options->SetLocale(1033);
    EXPECT_EQ(Stored(Product, QStringLiteral("Port")), QStringLiteral("<none>"));
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(Product, false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Lokal"), 0), 1033);
}

TEST_F(OptionsTest, SuppressedLoadingGivesTheDefaultsOfTheInstanceAndDisplayKeys)
{
    {
        const auto options = Loaded();
        options->Port = QStringLiteral("/dev/ttyACM0");
        options->History = 7;
        options->AllowMulti = true;
        options->Save();
    }
    // Set between the two loads: the values have been stored, and the second load passes over some
    // of them.
    SetDebugFlags({debugKeineOptionenLaden});
    const auto options = Loaded();
    EXPECT_EQ(options->Port, QStringLiteral("Auto"));
    EXPECT_EQ(options->History, 4);
    // AllowMulti is still read from the registry, unlike Port and History, whose stored values are
    // ignored in favour of the defaults.
    EXPECT_TRUE(options->AllowMulti);
}

TEST_F(OptionsTest, UploadNumbersBetweenInstances)
{
    const auto options = Loaded();
    const auto reset = [&](qint32 number) {
        options->ImportUploadNr(-number); // a number announced as new is always taken
        // Drops what earlier steps sent, so that each check sees the messages of its own step.
        broadcasts.clear();
    };
    reset(5);
    options->SetUpLoadNr(7);
    EXPECT_EQ(options->UpLoadNr(), 7);
    // A number is announced with code 3 and its plain value.
    EXPECT_THAT(broadcasts, ElementsAre(std::pair(3, 7)));

    reset(7);
    options->UpLoadId = {4, 4};
    // Goes down from 7 to 3. Receivers would ignore a lower number, so it is sent negated as -3,
    // which marks it as new. The ident of the last upload is cleared with it.
    options->NewUploadNr(3);
    EXPECT_EQ(options->UpLoadNr(), 3);
    EXPECT_EQ(options->UpLoadId, (TMessIndex{0, 0}));
    EXPECT_THAT(broadcasts, ElementsAre(std::pair(3, -3)));

    // All rows start at 7. A lower number such as 4 is refused and answered with our own 7, so
    // that the sender catches up. A negative one is taken without its sign, even if lower: -4
    // gives 4. A higher or equal number is accepted without an answer, which keeps instances from
    // replying to each other endlessly.
    const struct
    {
        qint32 imported;
        qint32 expected;
        std::vector<std::pair<int, qint32>> sent;
    } cases[] = {{4, 7, {{3, 7}}}, {-4, 4, {}}, {9, 9, {}}, {7, 7, {}}, {-7, 7, {}}};
    for (const auto &c : cases) {
        reset(7);
        options->ImportUploadNr(c.imported);
        EXPECT_EQ(options->UpLoadNr(), c.expected) << c.imported;
        EXPECT_EQ(broadcasts, c.sent) << c.imported;
    }
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(Product, false));
    // The number was taken by import, without a call of Save, and is in the registry all the same.
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Uploads"), 0), 7);
}

TEST_F(OptionsTest, ANamedInstanceKeepsItsOwnPortAndSharesTheRest)
{
    {
        const auto first = Loaded();
        first->Port = QStringLiteral("/dev/first");
        first->Save();
    }
    // From here on, Loaded works with the key that ends in "-Labor".
    InstanceName = QStringLiteral("Labor");
    const auto named = Loaded();
    // The named instance does not inherit the port saved by the first one; it starts from the
    // default.
    EXPECT_EQ(named->Port, QStringLiteral("Auto"));
    named->Port = QStringLiteral("/dev/labor");
    named->Style = QStringLiteral("Fusion");
    named->History = 8;
    named->User.Logo = QStringLiteral("logo.png");
    named->AllowMulti = true;
    named->Save();
    EXPECT_EQ(Stored(Product + QStringLiteral("-Labor"), QStringLiteral("Port")),
              QStringLiteral("/dev/labor"));
    // Style is kept for each instance too, just like the port.
    EXPECT_EQ(Stored(Product + QStringLiteral("-Labor"), QStringLiteral("Style")), QStringLiteral("Fusion"));
    EXPECT_EQ(Stored(Product, QStringLiteral("Port")), QStringLiteral("/dev/first"));

    InstanceName.clear();
    const auto first = Loaded();
    EXPECT_EQ(first->Port, QStringLiteral("/dev/first"));
    // The named instance's style has not reached the first one, whereas History, the logo and
    // AllowMulti, which both share, have.
    EXPECT_EQ(first->Style, QStringLiteral("Windows"));
    EXPECT_EQ(first->History, 8);
    EXPECT_EQ(first->User.Logo, QStringLiteral("logo.png"));
    EXPECT_TRUE(first->AllowMulti);

    // The first instance has no suffix, later ones take their number, and a name takes precedence
    // over the number.
    EXPECT_EQ(InstanceKey(3, QString()), Product + QStringLiteral("-3"));
    EXPECT_EQ(InstanceKey(1, QString()), Product);
    EXPECT_EQ(InstanceKey(3, QStringLiteral("X")), Product + QStringLiteral("-X"));
}

TEST_F(OptionsTest, SwapPortsSaves)
{
    const auto options = Loaded();
    options->Port = QStringLiteral("a");
    options->RefPort = QStringLiteral("b");
    // No Save follows: the swap writes by itself. The two ports lie in different keys, the
    // reference port under Calib, so both are checked.
    options->SwapPorts();
    EXPECT_EQ(Stored(Product, QStringLiteral("Port")), QStringLiteral("b"));
    EXPECT_EQ(Stored(Product + QStringLiteral("\\Calib"), QStringLiteral("RefPort")), QStringLiteral("a"));
}

TEST_F(OptionsTest, AutomationSwitchesOfTheCommandLine)
{
    // A switch needs a leading dash or slash and must match as a whole word, while letter case
    // does not matter. So "/AUTO" counts, but "Auto" and "-Automatic" do not.
    const struct
    {
        QStringList arguments;
        bool automation;
        bool noFiles;
    } cases[] = {
        {{"Morvellant", "-auto"}, true, false},
        {{"Morvellant", "/AUTO", "-nofiles"}, true, true},
        {{"Morvellant", "-NoFiles"}, false, false},
        {{"Morvellant", "Auto", "-Automatic"}, false, false},
        {{"-Auto"}, false, false}, // the program's own path is no parameter
    };
    for (const auto &c : cases) {
        const auto options = Loaded(c.arguments);
        EXPECT_EQ(options->Automation, c.automation) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options->NoAutoFiles, c.noFiles) << c.arguments.join(' ').toStdString();
        // Automation turns the preview of uploads on although the stored flags do not ask for it;
        // -nofiles alone leaves it off.
        EXPECT_EQ(options->PrevUpload, c.automation);
    }
}

} // namespace
