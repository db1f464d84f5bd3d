#include "box/transport/tests/PtyPair.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "rurudov/Rurudov.Exports.h"
#include "rurudov/Rurudov.Main.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {
const QString Key = QStringLiteral("Software\\Quarnetix\\Morvellant\\Rurudov");

// A label of n lines "Zeile 1" ... in the form the label printer sends: each line "T:F;<n>;<text>".
QByteArray PrinterLabel(int n)
{
    QByteArray label;
    for (int i = 1; i <= n; ++i)
        label += "T:F;" + QByteArray::number(i) + ";Zeile " + QByteArray::number(i) + "\r\n";
    return label;
}

// What the plug-in wrote to its log while an object of this lives.
class TLogLines
{
public:
    TLogLines() { FPrevious = qInstallMessageHandler(&Keep); }
    ~TLogLines()
    {
        qInstallMessageHandler(FPrevious);
        Lines().clear();
    }
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Keep(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("morv.rurudov"))
            Lines() << text;
    }
    QtMessageHandler FPrevious = nullptr;
};

// A label printer that sends a unit again and again, with a pause after each, until it is told to stop
// or a minute has passed; it never waits for the reader (what does not fit into the line is dropped).
class TEndlessPrinter
{
public:
    TEndlessPrinter(PtyPair &printer, QByteArray unit, int pauseMs)
        : FSending([this, &printer, unit = std::move(unit), pauseMs] {
              fcntl(printer.Master(), F_SETFL, fcntl(printer.Master(), F_GETFL) | O_NONBLOCK);
              const QDeadlineTimer end(60000);
              while (!FStop && !end.hasExpired()) {
                  pollfd entry{printer.Master(), POLLOUT, 0};
                  if (poll(&entry, 1, 50) > 0 && write(printer.Master(), unit.constData(), unit.size()) < 0)
                      continue;
                  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
              }
              FRanOut = !FStop;
          })
    {}
    // Whether it was still sending when told to stop.
    bool Stop()
    {
        FStop = true;
        FSending.join();
        return !FRanOut;
    }

private:
    std::atomic<bool> FStop = false;
    std::atomic<bool> FRanOut = false;
    std::thread FSending;
};

class RurudovTest : public testing::Test
{
protected:
    // Writes a stored value of the plug-in before the plug-in object reads its settings.
    static void Store(const QString &name, const QString &value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteString(name, value);
    }
    static void StoreInt(const QString &name, int value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger(name, value);
    }
    QString LabelFile(const QByteArray &text)
    {
        const QString path = Dir.filePath(QStringLiteral("Etikett.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // The port of the plug-in set to the pseudo-terminal, with the other values as stored.
    static void UsePort(TRurudov &plugIn, const QString &port)
    {
        TCommParam param = plugIn.Comm().Parameter();
        param.Port = port;
        plugIn.Apply(plugIn.Config(), param);
    }

    TempHives Hives;
    QTemporaryDir Dir;
};

TEST_F(RurudovTest, DefaultSettingsOpenTheLabelPrintersPortWithOneStopBit)
{
    TRurudov plugIn;
    const TConfig &config = plugIn.Config();
    EXPECT_EQ(config.Kunde, QStringLiteral("%1 %2"));
    EXPECT_EQ(config.Objekt, QStringLiteral("%10 %11"));
    EXPECT_EQ(config.System, QStringLiteral("%4 %5  %8 %9"));
    EXPECT_EQ(config.Bem, QStringLiteral("%12 %13\r\n%14 %15\r\n%6 %7"));
    EXPECT_EQ(config.IdLine, 5);
    EXPECT_EQ(config.IdPos, 7);
    EXPECT_EQ(config.SNLine, 11);
    EXPECT_EQ(config.SNPos, 1);
    EXPECT_EQ(config.Filter, filtTNSemi);
    EXPECT_EQ(config.Anzahl, 15);
    EXPECT_EQ(plugIn.FileName(), QString());
    EXPECT_EQ(plugIn.Comm().Parameter().StopBits, 0);
    EXPECT_EQ(plugIn.Comm().Parameter().BaudRate, 9600);

    // With the default settings the port opens and a printed label comes through.
    PtyPair printer;
    UsePort(plugIn, printer.SlavePath());
    ASSERT_TRUE(plugIn.Connect(0, nullptr).Value);
    printer.WriteMaster(PrinterLabel(15));
    EXPECT_EQ(plugIn.GetInfo(woAnzahl).Value, 15);
    EXPECT_EQ(plugIn.GetDataSet(woKunde).Value, QStringLiteral("Zeile 1 Zeile 2"));
    EXPECT_FALSE(plugIn.Disconnect(0, nullptr).Failed);
}

TEST_F(RurudovTest, SettingsAreStoredAndReadBack)
{
    TConfig config;
    config.Kunde = QStringLiteral("%3");
    config.Objekt = QStringLiteral("O %1");
    config.System = QStringLiteral("S");
    config.Bem = QStringLiteral("a\r\nb");
    config.IdLine = 2;
    config.IdPos = 3;
    config.SNLine = 4;
    config.SNPos = 5;
    config.Filter = filtCount;
    config.Anzahl = 7;
    TCommParam param;
    {
        TRurudov plugIn;
        param = plugIn.Comm().Parameter();
        param.Port = QStringLiteral("/dev/ttyUSB3");
        param.BaudRate = 19200;
        param.DataBits = 7;
        param.StopBits = 2;
        param.Parity = 1;
        plugIn.Apply(config, param);
    }
    TRurudov again;
    EXPECT_EQ(again.Config(), config);
    EXPECT_EQ(again.Comm().Parameter(), param);
}

// The fifteen lines of a label file with the default templates and positions.
TEST_F(RurudovTest, TheFieldsOfALabelFile)
{
    QByteArray label;
    for (int i = 1; i <= 15; ++i)
        label += "L" + QByteArray::number(i) + (i == 5 ? " Id:Ident-4711" : "") + "\n";
    Store(QStringLiteral("File"), LabelFile(label));
    StoreInt(QStringLiteral("Filter"), filtNone);
    TRurudov plugIn;
    ASSERT_EQ(plugIn.Config().Filter, filtNone);

    EXPECT_FALSE(plugIn.Connect(0, nullptr).Value) << "a label file needs no port";
    EXPECT_EQ(plugIn.GetInfo(woKunde).Value, 0);
    EXPECT_EQ(plugIn.GetInfo(woAnzahl).Value, 15);
    const struct
    {
        TWhatObject What;
        const char *Expected;
    } cases[] = {
        {woKunde, "L1 L2"},
        {woObjekt, "L10 L11"},
        {woSystem, "L4 L5 Id:Ident-4711  L8 L9"},
        {woBemerk, "L12 L13\r\nL14 L15\r\nL6 L7"},
        {woIdent, "Ident-4711"},
        {woSerie, "L11"},
        {woPerson, ""},
        {woAnzahl, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plugIn.GetDataSet(c.What).Value, QString::fromUtf8(c.Expected)) << int(c.What);
    EXPECT_FALSE(plugIn.SetDataSet({woKunde, waAppend}, QStringLiteral("x")).Value);
}

TEST_F(RurudovTest, IdentificationOutsideTheLabelIsEmpty)
{
    Store(QStringLiteral("File"), LabelFile("eins\nzwei\n"));
    const struct
    {
        int Line;
        int Pos;
        const char *Expected;
    } cases[] = {{0, 1, ""}, {1, 1, "eins"}, {2, 3, "ei"},  {2, 4, "i"},
                 {2, 5, ""}, {3, 1, ""},     {1, 0, "eins"}};
    for (const auto &c : cases) {
        StoreInt(QStringLiteral("Filter"), filtNone);
        StoreInt(QStringLiteral("IdLine"), c.Line);
        StoreInt(QStringLiteral("IdPos"), c.Pos);
        TRurudov plugIn;
        ASSERT_EQ(plugIn.GetInfo(woAnzahl).Value, 2);
        EXPECT_EQ(plugIn.GetDataSet(woIdent).Value, QString::fromUtf8(c.Expected)) << c.Line << "/" << c.Pos;
    }
}

TEST_F(RurudovTest, FailuresComeBackAsResults)
{
    Store(QStringLiteral("File"), Dir.filePath(QStringLiteral("fehlt.txt")));
    Store(QStringLiteral("Kunde"), QStringLiteral("%99999999999"));
    TRurudov plugIn;
    const TPiResult<std::int32_t> count = plugIn.GetInfo(woAnzahl);
    EXPECT_TRUE(count.Failed);
    EXPECT_TRUE(count.Error.contains(QStringLiteral("fehlt.txt"))) << count.Error.toStdString();
    const TPiResult<QString> customer = plugIn.GetDataSet(woKunde);
    EXPECT_TRUE(customer.Failed);
    EXPECT_EQ(customer.Error, QStringLiteral("'99999999999' ist kein gültiger Integerwert"));
}

TEST_F(RurudovTest, OnlyOneMenuEntry)
{
    TRurudov plugIn;
    TExtMenuItem item;
    ASSERT_TRUE(plugIn.GetMenu(0, item).Value);
    EXPECT_EQ(item.Caption.ToString(), QStringLiteral("Rurudov Optionen"));
    EXPECT_EQ(item.Hint.ToString(), QStringLiteral("Einstellungen für Rurudoven"));
    EXPECT_EQ(item.ImageIndex, 43);
    EXPECT_EQ(item.Tag, 0);
    EXPECT_EQ(item.Menu, 1) << "the host's preset stays";
    EXPECT_FALSE(plugIn.GetMenu(1, item).Value);
    EXPECT_FALSE(plugIn.GetMenu(-1, item).Value);
}

TEST_F(RurudovTest, QueryInterfaceWithoutTheObjectHandsOutNothing)
{
    int dummy = 0;
    auto *cmmd = reinterpret_cast<IClientCmmd *>(&dummy);
    auto *data = reinterpret_cast<IClientData *>(&dummy);
    HandOutInterfaces(nullptr, &cmmd, &data);
    EXPECT_EQ(cmmd, nullptr);
    EXPECT_EQ(data, nullptr);
    TRurudov plugIn;
    HandOutInterfaces(&plugIn, &cmmd, &data);
    EXPECT_EQ(cmmd, static_cast<IClientCmmd *>(&plugIn));
    EXPECT_EQ(data, static_cast<IClientData *>(&plugIn));
}

// A label longer than one read of the port's buffer, sent in pieces with pauses shorter than the port's
// quiet time, arrives whole; each reading takes the next label.
TEST_F(RurudovTest, ALongLabelFromThePortArrivesWhole)
{
    PtyPair printer;
    StoreInt(QStringLiteral("Filter"), filtNone);
    TRurudov plugIn;
    UsePort(plugIn, printer.SlavePath());
    ASSERT_TRUE(plugIn.Connect(0, nullptr).Value);
    QByteArray label;
    for (int i = 1; i <= 60; ++i)
        label += "Zeile " + QByteArray::number(i) + QByteArray(30, '.') + "\r\n";
    ASSERT_GT(label.size(), 2048);
    std::thread printing([&] {
        for (int offset = 0; offset < label.size(); offset += 500) {
            printer.WriteMaster(label.mid(offset, 500));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const TPiResult<std::int32_t> count = plugIn.GetInfo(woAnzahl);
    printing.join();
    ASSERT_FALSE(count.Failed) << count.Error.toStdString();
    EXPECT_EQ(count.Value, 60);
    EXPECT_EQ(plugIn.Strings().last(), QStringLiteral("Zeile 60") + QString(30, QLatin1Char('.')));

    static const char withNul[] = "T:F;1;neu\r\nohne Null\0danach";
    printer.WriteMaster(QByteArray(withNul, sizeof withNul - 1));
    EXPECT_EQ(plugIn.GetInfo(woAnzahl).Value, 2) << "up to the first NUL";
    EXPECT_EQ(plugIn.Strings(), QStringList({"T:F;1;neu", "ohne Null"}));
    EXPECT_EQ(plugIn.GetInfo(woAnzahl).Value, 0) << "a label is read once";
}

// A printer that never stops sending, one byte at a time, in a line that never ends or as fast as the
// line takes it, holds a reading no longer than its time ("ReadTime") or the most a label holds (64 KiB):
// the reading ends with what came, while the printer still sends, and says so in the log. On a loaded
// machine the printer's thread may pause longer than the port's quiet time, which ends a label as it
// should; such a reading is tried again.
TEST_F(RurudovTest, AReadingEndsAtItsTimeOrSizeWithWhatCame)
{
    constexpr int Limit = 64 * 1024;
    const struct
    {
        const char *Name;
        QByteArray Unit;
        int PauseMs;
        int ReadTime;
        bool Full; // ends at the size
    } cases[] = {
        {"trickle", "Z", 40, 1000, false},
        {"line without end", QByteArray(10, 'x'), 5, 1000, false},
        {"flood", QByteArray(4096, 'y'), 0, 60000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        StoreInt(QStringLiteral("Filter"), filtNone);
        StoreInt(QStringLiteral("ReadTime"), c.ReadTime);
        for (int attempt = 1;; ++attempt) {
            PtyPair printer;
            TRurudov plugIn;
            UsePort(plugIn, printer.SlavePath());
            ASSERT_TRUE(plugIn.Connect(0, nullptr).Value);
            const TLogLines log;
            TEndlessPrinter sending(printer, c.Unit, c.PauseMs);
            const TPiResult<std::int32_t> count = plugIn.GetInfo(woAnzahl);
            ASSERT_TRUE(sending.Stop()) << "the reading waited for the printer to stop";
            ASSERT_FALSE(count.Failed) << count.Error.toStdString();
            ASSERT_EQ(count.Value, 1);
            const QString line = plugIn.Strings().front();
            EXPECT_EQ(line.count(QChar::fromLatin1(c.Unit.front())), line.size());
            if (TLogLines::Lines().isEmpty() && attempt < 5)
                continue;
            if (c.Full)
                EXPECT_EQ(line.size(), Limit);
            else
                EXPECT_TRUE(line.size() > 0 && line.size() < Limit) << line.size();
            ASSERT_EQ(TLogLines::Lines().size(), 1) << "a cut reading is noted";
            EXPECT_TRUE(TLogLines::Lines().front().startsWith(
                QStringLiteral("Lesen von %1 nach %2 Bytes").arg(printer.SlavePath()).arg(line.size())))
                << TLogLines::Lines().front().toStdString();
            break;
        }
    }
}

// A label file is read up to the most a label holds, as the port is.
TEST_F(RurudovTest, ALabelFileIsReadUpToTheMostALabelHolds)
{
    const QString file = LabelFile(QByteArray(100 * 1024, 'a'));
    Store(QStringLiteral("File"), file);
    StoreInt(QStringLiteral("Filter"), filtNone);
    TRurudov plugIn;
    const TLogLines log;
    ASSERT_EQ(plugIn.GetInfo(woAnzahl).Value, 1);
    EXPECT_EQ(plugIn.Strings().front().size(), 64 * 1024);
    EXPECT_EQ(TLogLines::Lines(),
              QStringList(QStringLiteral("Die Datei \"%1\" ist nach 65536 Bytes abgeschnitten").arg(file)));
}

TEST_F(RurudovTest, PortFailuresNameThePort)
{
    PtyPair printer;
    TRurudov plugIn;
    const auto connectError = [&] {
        const TPiResult<bool> result = plugIn.Connect(0, nullptr);
        EXPECT_TRUE(result.Failed);
        return result.Error;
    };
    UsePort(plugIn, QStringLiteral("/dev/ttyRurudovFehlt"));
    EXPECT_EQ(
        connectError(),
        QStringLiteral("Der Port \"/dev/ttyRurudovFehlt\" für den Rurudov-Drucker ist nicht vorhanden."));

    UsePort(plugIn, printer.SlavePath());
    {
        QSerialPort other(printer.SlavePath());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        EXPECT_EQ(connectError(), QStringLiteral("Der Port \"%1\" für den Rurudov-Drucker ist schon belegt.")
                                      .arg(printer.SlavePath()));
    }
    // One and a half stop bits, which Linux does not have.
    TCommParam param = plugIn.Comm().Parameter();
    param.StopBits = 1;
    plugIn.Apply(plugIn.Config(), param);
    EXPECT_EQ(connectError(), QStringLiteral("Der Port \"%1\" für den Rurudov-Drucker ist nicht verfügbar.")
                                  .arg(printer.SlavePath()));
    param.StopBits = 0;
    plugIn.Apply(plugIn.Config(), param);
    EXPECT_TRUE(plugIn.Connect(0, nullptr).Value);
}
} // namespace
