#include "HttpGet.h"
#include "OutputTestSupport.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/output/Zep.Server.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

#include <memory>
#include <vector>

namespace {

// Listeners on the loopback address that hold ports as another program would.
class TakenPorts
{
public:
    // Port 80 is left when it cannot be taken (it needs root, or a web server of the machine holds it):
    // it is refused to the server then too. The ports from 50080 on are the test's to take.
    void Take(int from, int to)
    {
        for (int port = from; port <= to; ++port) {
            auto listener = std::make_unique<QTcpServer>();
            if (listener->listen(QHostAddress::LocalHost, quint16(port)))
                FListeners.push_back(std::move(listener));
            else
                ASSERT_EQ(port, 80) << "port " << port << " is used on this machine";
        }
    }

private:
    std::vector<std::unique_ptr<QTcpServer>> FListeners;
};

TEST(Server, TakesPort80ThenTheFirstFreeOf50080To50100)
{
    const struct
    {
        int TakenTo; // 80 and 50080 up to this port are taken; 0: only 80
        int Expected;
    } cases[] = {{0, 50080}, {50080, 50081}, {50099, 50100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected);
        TakenPorts taken;
        taken.Take(80, 80);
        if (c.TakenTo > 0)
            taken.Take(50080, c.TakenTo);
        TServer server(false);
        EXPECT_EQ(server.Port(), c.Expected);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://localhost:%1/[0-9a-f]{32}/$").arg(c.Expected))
                        .match(server.URL())
                        .hasMatch())
            << server.URL().toStdString();
    }
}

TEST(Server, FailsWithTheBindErrorWhenEveryPortIsTaken)
{
    TakenPorts taken;
    taken.Take(80, 80);
    taken.Take(50080, 50100);
    const EZelError error = Caught<EZelError>([] { TServer server(false); });
    EXPECT_EQ(QString::fromUtf8(error.what()).toStdString(),
              "Der HTTP-Server kann an keinen Port gebunden werden");
}

TEST(Server, OnPort80TheUrlHasNoPort)
{
    if (!QTcpServer().listen(QHostAddress::LocalHost, 80))
        GTEST_SKIP() << "port 80 needs root or is held by another program of this machine";
    TServer server(false);
    ASSERT_EQ(server.Port(), 80);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^http://localhost/[0-9a-f]{32}/$")).match(server.URL()).hasMatch())
        << server.URL().toStdString();
    EXPECT_EQ(HttpGet("127.0.0.1", 80, "/x").Status, 404);
}

class ServedMedia : public testing::Test
{
protected:
    ServedMedia()
    {
        auto logo = std::make_unique<TBinMedium>(QStringLiteral("LOGO.PNG"), QByteArray("\x89PNG-Bytes", 10));
        logoMedium = logo.get();
        provider->Add(std::move(logo));
        provider->Add(
            std::make_unique<TTxtMedium>(QStringLiteral("seite.html"), QStringLiteral("<p>Tür</p>"), teUtf8));
        QDir(folder.path()).mkpath(QStringLiteral("bilder"));
        Write(folder.filePath(QStringLiteral("bilder/rahmen.css")), "p { color: red }");
        Write(outside.filePath(QStringLiteral("geheim.txt")), "geheim");
        QFile::link(outside.filePath(QStringLiteral("geheim.txt")),
                    folder.filePath(QStringLiteral("link.txt")));
        provider->Add(
            std::make_unique<TTxtMedium>(QStringLiteral("alt.txt"), QStringLiteral("Größe"), teAnsi));
        server.SetData(provider, {folder.path()});
    }

    static void Write(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The target below the server's token path, as the URLs it hands out have it.
    THttpAnswer Get(const QByteArray &target)
    {
        return HttpGet("127.0.0.1", server.Port(), TokenPath() + target);
    }
    QByteArray TokenPath() const { return QUrl(server.URL()).path().chopped(1).toLatin1(); }

    QTemporaryDir folder, outside;
    std::shared_ptr<TProvider> provider = std::make_shared<TProvider>();
    TMedium *logoMedium = nullptr;
    TServer server{false};
};

TEST_F(ServedMedia, AMediumIsServedByItsNameInAnyCaseWithoutCaching)
{
    const THttpAnswer answer = Get("/logo.png");
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, QByteArray("\x89PNG-Bytes", 10));
    EXPECT_EQ(answer.Headers.value("cache-control"), "no-cache");
    EXPECT_EQ(answer.Headers.value("content-type"), "image/png");
    EXPECT_EQ(logoMedium->Access(), 1);
    EXPECT_EQ(Get("/LOGO.PNG").Status, 200);
    EXPECT_EQ(logoMedium->Access(), 2);

    const THttpAnswer page = Get("/seite.html");
    EXPECT_EQ(page.Headers.value("content-type"), "text/html; charset=utf-8");
    // A text without byte-order mark is sent with the name of its code page.
    const THttpAnswer old = Get("/alt.txt");
    EXPECT_EQ(old.Headers.value("content-type"), "text/plain; charset=windows-1252");
    EXPECT_EQ(old.Body, "Gr\xF6\xDF"
                        "e");
    EXPECT_EQ(QString::fromUtf8(page.Body).remove(QChar(0xFEFF)).toStdString(), "<p>Tür</p>");
}

TEST_F(ServedMedia, FilesComeOnlyFromTheSessionsFolders)
{
    const THttpAnswer css = Get("/bilder/rahmen.css");
    EXPECT_EQ(css.Status, 200);
    EXPECT_EQ(css.Body, "p { color: red }");
    EXPECT_EQ(css.Headers.value("content-type"), "text/css");
    EXPECT_EQ(css.Headers.value("content-disposition"), "attachment; filename=\"rahmen.css\"");

    const QByteArray outsideFile = QDir(outside.path()).filePath(QStringLiteral("geheim.txt")).toUtf8();
    for (const QByteArray &target :
         {QByteArray("/fehlt.png"), QByteArray("/"), "/" + outsideFile, outsideFile,
          QByteArray("/../") + QFileInfo(outside.path()).fileName().toUtf8() + "/geheim.txt",
          QByteArray("/bilder/%2E%2E/%2E%2E/etc/passwd"), QByteArray("/link.txt")}) {
        SCOPED_TRACE(target.toStdString());
        const THttpAnswer answer = Get(target);
        EXPECT_EQ(answer.Status, 404);
        EXPECT_FALSE(answer.Body.contains("geheim"));
        EXPECT_FALSE(answer.Body.contains("root:"));
    }
}

TEST_F(ServedMedia, OnlyTheLoopbackAddressIsListenedOn)
{
    bool tried = false;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        tried = true;
        EXPECT_EQ(HttpGet(address.toString().toLatin1(), server.Port(), "/logo.png").Status, 0)
            << address.toString().toStdString();
    }
    if (!tried)
        GTEST_SKIP() << "no address but the loopback";
}

// Requests as another user of the machine or a web page under a name of its own would send them, through
// raw sockets: without the server's token nothing is served, and a Host that is not the server's own
// address and port is refused.
TEST_F(ServedMedia, OnlyRequestsWithTheTokenForTheServersOwnHostAreAnswered)
{
    const QByteArray token = TokenPath();
    const QByteArray port = QByteArray::number(server.Port());
    const struct
    {
        QByteArray Target, Host;
        int Status;
    } cases[] = {
        {token + "/logo.png", "127.0.0.1:" + port, 200},
        {token + "/logo.png", "LOCALHOST:" + port, 200},
        {token + "/bilder/rahmen.css", "localhost:" + port, 200},
        {"/logo.png", "127.0.0.1:" + port, 404},
        {"/bilder/rahmen.css", "127.0.0.1:" + port, 404},
        {"/0123456789abcdef0123456789abcdef/logo.png", "127.0.0.1:" + port, 404},
        {token.left(token.size() - 1) + "/logo.png", "127.0.0.1:" + port, 404},
        {token + "/logo.png", "rebound.example:" + port, 421},
        {token + "/logo.png", "127.0.0.2:" + port, 421},
        {token + "/logo.png", "127.0.0.1:1" + port, 421},
        {token + "/logo.png", "", 421},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Target.toStdString() + " Host: " + c.Host.toStdString());
        const QString answer = RunTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import socket, sys\n"
                 "c = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=10)\n"
                 "host = ('Host: ' + sys.argv[3] + '\\r\\n') if sys.argv[3] else ''\n"
                 "c.sendall(('GET ' + sys.argv[2] + ' HTTP/1.1\\r\\n' + host + '\\r\\n').encode())\n"
                 "a = b''\n"
                 "while True:\n"
                 "    p = c.recv(65536)\n"
                 "    if not p: break\n"
                 "    a += p\n"
                 "print(a.split(b' ')[1].decode(), b'PNG-Bytes' in a or b'color' in a)\n"),
             QString::number(server.Port()), QString::fromLatin1(c.Target), QString::fromLatin1(c.Host)});
        EXPECT_EQ(answer.trimmed().toStdString(),
                  std::to_string(c.Status) + (c.Status == 200 ? " True" : " False"));
    }
}

// A file whose name holds a line end and a quote is served with its name percent-encoded: the name
// cannot add a header of its own or end the header early.
TEST_F(ServedMedia, AServedFileNameNeverReachesTheHeadersRaw)
{
    Write(folder.filePath(QStringLiteral("a\r\nSet-Cookie: x=1\".css")), "p {}");
    const THttpAnswer answer = Get("/a%0D%0ASet-Cookie:%20x=1%22.css");
    EXPECT_EQ(answer.Status, 200);
    EXPECT_FALSE(answer.Headers.contains("set-cookie"));
    EXPECT_EQ(answer.Headers.value("content-disposition"),
              "attachment; filename*=UTF-8''a%0D%0ASet-Cookie%3A%20x%3D1%22.css");
    EXPECT_EQ(answer.Body, "p {}");
}

// The JSON the load script prints about the serving process (this one).
QJsonObject Load(const char *mode, int port, const QByteArray &path, int count)
{
    const QString printed =
        RunTool(QStringLiteral("python3"),
                {QStringLiteral(MORV_TEST_DATA "/server_load.py"), QString::fromLatin1(mode),
                 QString::number(QCoreApplication::applicationPid()), QString::number(port),
                 QString::fromLatin1(path), QString::number(count)});
    std::cout << mode << ": " << printed.toStdString();
    return QJsonDocument::fromJson(printed.toUtf8()).object();
}

// Twenty clients that request a large file and never read: the file is read only as far as they take it,
// so they cost little memory, and each is dropped once it has taken nothing for the idle time.
TEST(ServerLoad, ClientsThatDoNotReadHoldLittleMemoryAndAreDropped)
{
    QTemporaryDir folder;
    {
        QFile large(folder.filePath(QStringLiteral("gross.bin")));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        const QByteArray megabyte(1 << 20, 'x');
        for (int i = 0; i < 50; ++i)
            large.write(megabyte);
    }
    TServer server(false, {1000, 64});
    server.SetData(nullptr, {folder.path()});
    const QJsonObject load =
        Load("slow", server.Port(), QUrl(server.URL()).path().toLatin1() + "gross.bin", 20);
    EXPECT_LT(load[QStringLiteral("load_rss_kb")].toInt() - load[QStringLiteral("rss_kb")].toInt(),
              100 * 1024);
    EXPECT_LE(load[QStringLiteral("final_fds")].toInt(), load[QStringLiteral("fds")].toInt());
    // Dropped after the idle second, not at the end of the script's 30 s: the margin is for a loaded
    // machine, where the server's turns come late.
    EXPECT_LT(load[QStringLiteral("seconds")].toDouble(), 25);
}

// 1,100 half-sent requests hold no more descriptors than the connection limit allows, and a whole request
// is answered while they wait.
TEST(ServerLoad, HalfSentRequestsCannotTakeEveryDescriptor)
{
    QTemporaryDir folder;
    {
        QFile page(folder.filePath(QStringLiteral("seite.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<p>da</p>");
    }
    const TServerLimits limits;
    TServer server(false, limits);
    server.SetData(nullptr, {folder.path()});
    const QJsonObject load =
        Load("many", server.Port(), QUrl(server.URL()).path().toLatin1() + "seite.html", 1100);
    EXPECT_LT(load[QStringLiteral("load_fds")].toInt() - load[QStringLiteral("fds")].toInt(),
              limits.MaxConnections + 10);
    EXPECT_EQ(load[QStringLiteral("status")].toInt(), 200);
}

} // namespace
