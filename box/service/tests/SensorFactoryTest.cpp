/*
 * Tests two parts of the box service without the service itself: the factory that makes a slot's
 * driver and exchanges it when the connected box proves to be of another family, and the list of
 * measuring assemblies with its lookups, its defaults and its rules about whose file is read. The
 * tests with a line bring a fake box online by hand and let the factory react; the model it stores
 * reaches the options only when the test runs the queued calls. The list tests put a file into the
 * common data folder and read it back through new list objects.
 */
#include "box/catalog/Sensor.Info.h"
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/drivers/Sensor.OT3.h"
#include "box/drivers/Sensor.OTR2.h"
#include "box/drivers/tests/FakeOt3.h"
#include "box/drivers/tests/OlderBox.h"
#include "box/drivers/tests/TestBoxOptions.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/tests/TrafficLogText.h"
#include "box/service/Sensor.Factory.h"
#include "box/simulation/Sensor.Simulation.h"
#include "box/transport/Sensor.ComPort.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Rule.BoxStandards.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <typeindex>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// What the service hands every driver: the standards of the measurement layer.
const TDriverSetup WithStandards{BoxStandardFamilyOf, {}};

// No event loop runs during a test body, so calls queued to the main thread stay pending until a
// test runs them here; this lets it look at the state before and after.
void RunQueuedCalls()
{
    QCoreApplication::processEvents();
}

// The names of the interfaces among I that the driver offers, as the sensor service looks them up.
template <class... I>
QStringList Offered(ISensor &sensor)
{
    // The comma fold runs from left to right, so the names come in the order of the template
    // arguments, and an expected list must keep that order.
    QStringList names;
    ((sensor.Interface<I>() ? void(names << QLatin1String(InterfaceName<I>)) : void()), ...);
    return names;
}
} // namespace

class FactoryTest : public testing::Test
{
protected:
    // Debug flags and slot devices are process-wide and would reach the next test. In the derived
    // fixture the device is a member that is already destroyed when this runs, so the slots must
    // not keep its address.
    ~FactoryTest() override
    {
        SetDebugFlags({});
        SlotDevice[snMain] = nullptr;
        SlotDevice[snRef] = nullptr;
    }

    TempHives hives;
    TestBoxOptions options;
};

TEST_F(FactoryTest, CreatesTheDriverClassOfTheExpectedModel)
{
    // One conversation serves all the cases, so each GetSensor must replace the model that the
    // case before left in it.
    TSensorComm comm{snMain, true, nullptr};
    struct Case
    {
        // The model stored in the options; served is the one the resulting driver reports. They
        // differ for btNone and btOTR2_2, whose driver reports btOTR2.
        TBoxType expected;
        std::type_index driver;
        TBoxType served;
    };
    const Case cases[] = {
        {btNone, typeid(TSensorOTR2), btOTR2},   {btOTR2, typeid(TSensorOTR2), btOTR2},
        {btOTR2_2, typeid(TSensorOTR2), btOTR2}, {btOT3, typeid(TSensorOT3), btOT3},
        {btSim, typeid(TSensorSim), btSim},
    };
    for (const Case &c : cases) {
        options.SensType = c.expected;
        TSensorFactory factory(snMain, options, WithStandards);
        const auto sensor = factory.GetSensor(comm);
        // Compares the exact class: a class derived from the expected one fails here, where a
        // dynamic_cast would accept it.
        EXPECT_EQ(std::type_index(typeid(*sensor)), c.driver) << int(c.expected);
        EXPECT_EQ(sensor->SensorType(), c.served) << int(c.expected);
        EXPECT_EQ(sensor->GetNum(), snMain);
        EXPECT_EQ(comm.SensorType(), c.expected) << "the conversation expects the slot's model";
    }
    TSensorFactory factory(snMain, options, WithStandards);
    // SetBoxType takes a model without a driver; the error comes only when the driver is to be
    // made.
    factory.SetBoxType(static_cast<TBoxType>(9));
    EXPECT_THROW(factory.GetSensor(comm), EMorvellant);
}

TEST_F(FactoryTest, EachDriverOffersTheInterfacesOfItsModel)
{
    TSensorComm comm{snMain, true, nullptr};
    // Only the older box has IUpload, IConfig and IDebug and only the newer one IConfOT3; the
    // simulated box offers the newer one's list without IConfOT3.
    const std::pair<TBoxType, QStringList> cases[] = {
        {btOTR2, {"IMeasure", "IUpload", "IDownload", "ICalib", "ISetup", "IConfig", "IDebug"}},
        {btOT3, {"IMeasure", "IStraight", "IDownload", "ICalib", "ISetup", "IConfOT3"}},
        {btSim, {"IMeasure", "IStraight", "IDownload", "ICalib", "ISetup"}},
    };
    for (const auto &[model, expected] : cases) {
        options.SensType = model;
        TSensorFactory factory(snMain, options, WithStandards);
        const auto sensor = factory.GetSensor(comm);
        // The extra parentheses keep the commas between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ(
            (Offered<IMeasure, IStraight, IUpload, IDownload, ICalib, ISetup, IConfig, IConfOT3, IDebug>(
                *sensor)),
            expected)
            << int(model);
    }
}

TEST_F(FactoryTest, ExpectedModelFollowsDevicesButNotTheirAbsence)
{
    options.SensType = btOT3;
    options.SensRefType = btOTR2;
    TSensorFactory main(snMain, options, WithStandards);
    TSensorFactory ref(snRef, options, WithStandards);
    EXPECT_EQ(main.BoxType(), btOT3);
    EXPECT_EQ(ref.BoxType(), btOTR2);
    // A device without a known model leaves btOT3 in place. btSim is taken over, but the next
    // btNone brings back the stored btOT3 instead of keeping btSim.
    main.SetBoxType(btNone);
    EXPECT_EQ(main.BoxType(), btOT3);
    main.SetBoxType(btSim);
    EXPECT_EQ(main.BoxType(), btSim);
    main.SetBoxType(btNone);
    EXPECT_EQ(main.BoxType(), btOT3) << "a simulated box falls back to the stored model";

    main.Swap(ref);
    EXPECT_EQ(main.BoxType(), btOTR2);
    EXPECT_EQ(ref.BoxType(), btOT3);
}

class FactoryOverPty : public FactoryTest
{
protected:
    FactoryOverPty() { SlotDevice[snMain] = &device; }

    // Brings the box online as the slot's ticker does (a cycle whose reply came too late for the first
    // request's short wait simply tries again), then lets the factory react.
    static void TickOnline(TSensorComm &comm, TSensorFactory &factory, std::unique_ptr<TSensor> &sensor)
    {
        // Five tries bound the loop, so a box that stays silent fails the assertion below instead
        // of hanging the test. Only a missing reply is tried again; any other box error counts as
        // a failure.
        for (int cycle = 0; cycle < 5 && !comm.Online(); ++cycle) {
            comm.Open();
            try {
                comm.Ticker();
            } catch (const ESensor &error) {
                ASSERT_TRUE(error.NoResponse()) << error.message().toStdString();
            }
        }
        // A failed ASSERT leaves only this helper: the factory's turn is skipped, while the
        // calling test goes on.
        ASSERT_TRUE(comm.Online());
        // The factory may put another driver into sensor, so a pointer or reference to the old one
        // must not be used after this call.
        factory.Ticker(comm, sensor);
    }

    // The members are built in this order and need it: the line takes the box, and the device
    // takes the line's path. A test gives the box its behaviour by emplacing older or ot3.
    TFakeBox box;
    std::optional<TOlderBox> older;
    std::optional<TFakeOt3> ot3;
    std::unique_ptr<TFakeBoxPty> line = std::make_unique<TFakeBoxPty>(box);
    TComDevice device{TComPort{line->SlavePath(), {}, btNone, false, 0, {}}};
    TSensorComm comm{snMain, true, nullptr};
};

TEST_F(FactoryOverPty, ABoxOfAnotherFamilyGetsItsDriverAndIsRemembered)
{
    // The options expect the newer model while an older box is plugged in below, so the first
    // driver is of the wrong family on purpose.
    options.SensType = btOT3;
    options.Save();
    TSensorFactory factory(snMain, options, WithStandards);
    std::unique_ptr<TSensor> sensor = factory.GetSensor(comm);
    ASSERT_EQ(sensor->SensorType(), btOT3);

    // The factory's part runs on the ticker thread; the options are only touched on the main thread.
    older.emplace(box);
    std::thread ticker([&] { TickOnline(comm, factory, sensor); });
    ticker.join();
    EXPECT_EQ(sensor->SensorType(), btOTR2);
    EXPECT_EQ(factory.BoxType(), btOTR2);
    EXPECT_FALSE(comm.Online()) << "the old driver took the conversation with it";
    // The next cycles connect the box anew for the new driver, which learns its box: it sets the clock
    // and knows that the box keeps measurements.
    TickOnline(comm, factory, sensor);
    EXPECT_TRUE(sensor->Capabilities().KeepsMeasurements);
    EXPECT_EQ(box.Requests(jobUhr).size(), 1u);
    // The ticker's part is done, yet the options still show btOT3: the new model waits in the main
    // thread's queue, and running the queue brings btOTR2 into the options and their saved copy.
    EXPECT_EQ(options.SensType, btOT3);
    RunQueuedCalls();
    EXPECT_EQ(options.SensType, btOTR2);
    EXPECT_EQ(options.Saved.SensType, btOTR2);
}

TEST_F(FactoryOverPty, TheReferenceSlotRemembersItsOwnModel)
{
    // Both slots start with the same stored model, so a store into the wrong one would show: at
    // the end the reference model is btOT3 and the main one still btOTR2.
    options.SensType = btOTR2;
    options.SensRefType = btOTR2;
    options.Save();
    SlotDevice[snRef] = &device;
    TSensorComm refComm{snRef, true, nullptr};
    TSensorFactory factory(snRef, options, WithStandards);
    std::unique_ptr<TSensor> sensor = factory.GetSensor(refComm);
    ot3.emplace(box);
    // The bytes 34 12 are read low byte first and give the 0x1234 expected below.
    ot3->SetParam(5, QByteArray::fromHex("3412"));
    TickOnline(refComm, factory, sensor);
    RunQueuedCalls();
    ASSERT_EQ(sensor->SensorType(), btOT3);
    // The first round only exchanged the driver, which ends the connection; this one connects
    // again so that the new driver can read from the box.
    TickOnline(refComm, factory, sensor);
    // The new driver has read the identity of the sensor, which its results carry.
    EXPECT_EQ(dynamic_cast<TSensorOT3 &>(*sensor).MeasResult().Sensor.IdNr, 0x1234);
    EXPECT_EQ(options.Saved.SensRefType, btOT3);
    EXPECT_EQ(options.Saved.SensType, btOTR2);
}

// The model is stored by a call queued to the main thread: a save that fails there has no caller to
// raise to and goes to the box layer's error dialog instead of out of the event loop.
TEST_F(FactoryOverPty, AModelThatCannotBeStoredIsShown)
{
    options.SensType = btOT3;
    options.SaveError = QStringLiteral("Die Programmeinstellungen können nicht gespeichert werden");
    QStringList shown;
    SensorErrorDialog = [&shown](std::exception_ptr error) {
        shown << ExceptionMessage(*ExceptionOf(error));
    };
    TSensorFactory factory(snMain, options, WithStandards);
    std::unique_ptr<TSensor> sensor = factory.GetSensor(comm);
    older.emplace(box);
    std::thread ticker([&] { TickOnline(comm, factory, sensor); });
    ticker.join();
    RunQueuedCalls();
    // Cleared while shown still exists, because the handler holds a reference to it.
    SensorErrorDialog = nullptr;
    EXPECT_EQ(shown, QStringList{options.SaveError});
    EXPECT_EQ(options.SensType, btOTR2) << "the model holds for this run";
    EXPECT_EQ(options.Saves, 0);
}

TEST_F(FactoryTest, TheSimulatedBoxKeepsADriverOfItsFamilyAndStoresNothing)
{
    SetDebugFlags(TDebugFlags{debugSensorSimulation, debugKeineEchtzeitSimulation});
    options.SensType = btOT3;
    options.Save();
    TSensorComm comm{snMain, true, nullptr};
    // The simulated box is online before the factory's first look at it.
    comm.Ticker();
    ASSERT_TRUE(comm.Online());
    TSensorFactory factory(snMain, options, WithStandards);
    std::unique_ptr<TSensor> sensor = factory.GetSensor(comm);
    // Kept to show that no exchange took place: the driver made for btOT3 goes on serving the
    // simulated box, although the factory's model becomes btSim.
    TSensor *const first = sensor.get();
    factory.Ticker(comm, sensor);
    EXPECT_EQ(factory.BoxType(), btSim);
    EXPECT_EQ(sensor.get(), first);
    EXPECT_NE(dynamic_cast<TSensorOT3 *>(sensor.get()), nullptr);
    // A queued store would run here; the saved model stays btOT3.
    RunQueuedCalls();
    EXPECT_EQ(options.Saved.SensType, btOT3);
}

class AssemblyList : public testing::Test
{
protected:
    // The next test would otherwise load this test's list from the same place.
    ~AssemblyList() override { QFile::remove(ListFile()); }

    static QString ListFile() { return CommonDataFolder() + QStringLiteral("Sensors.xml"); }
    static void WriteList(const QByteArray &text)
    {
        // Opening a file does not create its folder, which may not exist yet.
        QDir().mkpath(CommonDataFolder());
        QFile file(ListFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static TId Id(uint16_t idNr, uint8_t revis)
    {
        TId id;
        id.IdNr = idNr;
        id.Revis = revis;
        return id;
    }
};

TEST_F(AssemblyList, LooksUpByRevisionThenWithoutThenAnyOfTheId)
{
    // Id 120 with revision 1 takes the entry with vers 1. Revision 3 has none and takes the entry
    // without vers, whose missing fmax comes from the first entry of the id, 500. Id 130 has no
    // entry without vers, so revision 5 falls to its first one. The three leading bytes are the
    // UTF-8 byte order mark, which the reader has to accept.
    WriteList("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<assemblies>"
              "<assembly id=\"120\" vers=\"0\" name=\"K-120 alt\" fmax=\"500\"/>"
              "<assembly id=\"120\" vers=\"1\" name=\"K-120\" fmax=\"1000\" cal=\"TRUE\"/>"
              "<assembly id=\"120\" name=\"K-120 jede\"/>"
              "<assembly id=\"130\" vers=\"2\" name=\"K-130 Prüf\" cal=\"1\"/>"
              "<assembly id=\"130\" vers=\"3\" name=\"K-130 neu\" cal=\"nein\"/>"
              "</assemblies>");
    TSensorInfo info;
    EXPECT_EQ(info.Name(Id(120, 1)), QStringLiteral("K-120"));
    EXPECT_EQ(info.Fmax(Id(120, 1)), QStringLiteral("1000"));
    EXPECT_TRUE(info.Calib(Id(120, 1)));
    EXPECT_EQ(info.Name(Id(120, 3)), QStringLiteral("K-120 jede"));
    EXPECT_EQ(info.Fmax(Id(120, 3)), QStringLiteral("500"))
        << "the first of the id gives what the others lack";
    EXPECT_EQ(info.Name(Id(130, 5)), QStringLiteral("K-130 Prüf"));
    // cal counts as set for 1 and, above, for TRUE, but not for nein. No entry of id 130 has an
    // fmax, so the default 2000 holds; 777 has no entry and is named by its number, while 99 gets
    // the simulation's values without one.
    EXPECT_TRUE(info.Calib(Id(130, 2)));
    EXPECT_FALSE(info.Calib(Id(130, 3)));
    EXPECT_EQ(info.Fmax(Id(130, 2)), QStringLiteral("2000"));
    EXPECT_EQ(info.Name(uint16_t(777)), QStringLiteral("777"));
    EXPECT_EQ(info.Name(Id(99, 0)), QStringLiteral("Simulation"));
    EXPECT_EQ(info.Fmax(Id(99, 0)), QStringLiteral("2047"));
}

// The box service's list serves the main thread and the ticker at once: each lookup gets its own
// assembly's values, also while the first lookups still race to load the list.
TEST_F(AssemblyList, ThreadsThatShareTheListEachGetTheirOwnAssemblysValues)
{
    WriteList("<assemblies><assembly id=\"120\" name=\"K-120\" fmax=\"1000\"/>"
              "<assembly id=\"130\" name=\"K-130\" fmax=\"500\"/></assemblies>");
    // Only the first lookups of a list object load the file, so each round needs a new object to
    // race again.
    for (int round = 0; round < 20; ++round) {
        TSensorInfo info;
        std::atomic<bool> go{false};
        // Both threads count into it, and it is checked after the joins: a failed ASSERT inside a
        // thread would leave just the lambda, not the test.
        std::atomic<int> wrong{0};
        const auto ask = [&](uint16_t idNr, const QString &name, const QString &fmax) {
            // Holds both threads until both are started, so that their first lookups fall close
            // together.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 50; ++i)
                if (info.Name(Id(idNr, 1)) != name || info.Fmax(Id(idNr, 1)) != fmax)
                    ++wrong;
        };
        std::thread first(ask, uint16_t(120), QStringLiteral("K-120"), QStringLiteral("1000"));
        std::thread second(ask, uint16_t(130), QStringLiteral("K-130"), QStringLiteral("500"));
        go = true;
        // Both joins come before the assertion that may leave the test: destroying a thread that
        // is still joinable ends the program.
        first.join();
        second.join();
        ASSERT_EQ(wrong, 0) << "round " << round;
    }
}

TEST_F(AssemblyList, WithoutTheFileOrWithABrokenOneEveryLookupGivesItsDefault)
{
    for (const QByteArray &text : {QByteArray(), QByteArray("<assemblies><assembly id=")}) {
        // QByteArray() is null, so the first round writes nothing and runs without a file; the
        // second writes text that breaks off inside an attribute.
        if (!text.isNull())
            WriteList(text);
        TSensorInfo info;
        EXPECT_EQ(info.Name(Id(120, 1)), QStringLiteral("120"));
        EXPECT_EQ(info.Fmax(Id(120, 1)), QStringLiteral("2000"));
        EXPECT_FALSE(info.Calib(Id(120, 1)));
    }
}

// Another user may be able to put a list into the common data folder: it must not replace ours.
class SharedAssemblyList : public AssemblyList
{
protected:
    // Names id 120 K-120, while the answer without a file is 120; Used tells by this difference
    // whether the file was read.
    static constexpr const char *List = "<assemblies><assembly id=\"120\" name=\"K-120\"/></assemblies>";

    // Whether a new list object uses the file's name for assembly 120.
    static bool Used() { return TSensorInfo().Name(Id(120, 1)) == QStringLiteral("K-120"); }
    // Waits for the traffic log's line that tells why the file was not used.
    void ExpectIgnoredBecause(const QString &reason) const
    {
        // The anchors demand the whole line, and escaping keeps characters such as the dot in
        // Sensors.xml from acting as pattern signs.
        log.WaitForLine(
            QLatin1Char('^') +
            QRegularExpression::escape(
                QStringLiteral("Die Liste der Messaufbauten wird nicht gelesen, es gilt die eingebaute: ") +
                reason) +
            QLatin1Char('$'));
    }
    // A list of our own outside the common data folder, and a link to it in the list's place.
    void LinkToList()
    {
        // A link cannot be made where a file already stands.
        QFile::remove(ListFile());
        QFile target(elsewhere.filePath(QStringLiteral("Sensors.xml")));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(List);
        // Closing writes out what is still buffered, before the target is read through the link.
        target.close();
        ASSERT_TRUE(QFile::link(target.fileName(), ListFile()));
    }

    TTrafficLogText log;
    QTemporaryDir elsewhere;
};

TEST_F(SharedAssemblyList, AListEveryUserMayChangeIsIgnored)
{
    WriteList(List);
    // Set outright, since the mode of a new file depends on the process's umask.
    ASSERT_EQ(chmod(QFile::encodeName(ListFile()).constData(), 0644), 0);
    EXPECT_TRUE(Used());
    // Only the mode changes, by write permission for the group and all others, so the refusal
    // cannot come from the content.
    ASSERT_EQ(chmod(QFile::encodeName(ListFile()).constData(), 0666), 0);
    EXPECT_FALSE(Used());
    ExpectIgnoredBecause(QStringLiteral("\"%1\" darf jeder Benutzer ändern").arg(ListFile()));
    LinkToList();
    EXPECT_TRUE(Used()) << "a link of our own is followed";
}

TEST_F(SharedAssemblyList, AListOrLinkOfAnotherUserIsIgnored)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    WriteList(List);
    // gid_t(-1) leaves the group as it is; 65534 is the user nobody whom the expected message
    // names.
    ASSERT_EQ(chown(QFile::encodeName(ListFile()).constData(), 65534, gid_t(-1)), 0);
    EXPECT_FALSE(Used());
    ExpectIgnoredBecause(
        QStringLiteral("\"%1\" gehört dem Benutzer nobody, weder root noch dem Benutzer dieses Programms")
            .arg(ListFile()));
    LinkToList();
    // lchown changes the link itself, where chown would follow it to the target. The target keeps
    // its owner, so the refusal rests on the link alone.
    ASSERT_EQ(lchown(QFile::encodeName(ListFile()).constData(), 65534, gid_t(-1)), 0);
    EXPECT_FALSE(Used());
    ExpectIgnoredBecause(
        QStringLiteral("\"%1\" ist eine symbolische Verknüpfung des Benutzers nobody und wird nicht verfolgt")
            .arg(ListFile()));
}
