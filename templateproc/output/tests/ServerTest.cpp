#include "HttpGet.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/output/Zep.Server.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        EXPECT_EQ(server.URL().toStdString(), "http://localhost:" + std::to_string(c.Expected) + "/");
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
    EXPECT_EQ(server.URL().toStdString(), "http://localhost/");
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

    THttpAnswer Get(const QByteArray &target) { return HttpGet("127.0.0.1", server.Port(), target); }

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

} // namespace
