// Any program of this machine, and a web page under a name that resolves to the loopback address, can
// send requests to the local HTTP server of a run. Any request, sent over a socket to a running server
// that serves media and a folder, must get one of the answers the server means (200, 400, 404, 405 or
// 421 with the headers it writes and a body as long as it says), never a file outside the folder
// (neither by climbing up nor through a link), never anything without the server's token and its own
// host, and never a crash, a leak or a hang. In the input "@T" stands for the token's path and "@P" for
// the server's port, which change with every start.
#include "fuzz/FuzzEnvironment.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/output/Zep.HttpHead.h"
#include "templateproc/output/Zep.Server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

const QByteArray Secret = "nicht-auszuliefern";

void Write(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    FuzzCheck(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// An answer as the client reads it: the head's lines and the body.
struct TAnswer
{
    QList<QByteArray> Head;
    QByteArray Body;
};

// The server with its media and its folder, and beside the folder a file it must never serve, which a
// link and a folder link inside the folder point to.
struct TServed
{
    TServed()
    {
        auto provider = std::make_shared<TProvider>();
        provider->Add(
            std::make_unique<TBinMedium>(QStringLiteral("LOGO.PNG"), QByteArray("\x89PNG-Bytes", 10)));
        provider->Add(
            std::make_unique<TTxtMedium>(QStringLiteral("seite.html"), QStringLiteral("<p>Tür</p>"), teUtf8));
        provider->Add(
            std::make_unique<TTxtMedium>(QStringLiteral("alt.txt"), QStringLiteral("Größe"), teAnsi));
        Write(Folder.filePath(QStringLiteral("bilder/rahmen.css")), "p { color: red }");
        Write(Folder.filePath(QStringLiteral("a\r\nSet-Cookie: x=1\".css")), "p {}");
        Write(Outside.filePath(QStringLiteral("geheim.txt")), Secret);
        QFile::link(Outside.filePath(QStringLiteral("geheim.txt")),
                    Folder.filePath(QStringLiteral("link.txt")));
        QFile::link(Outside.path(), Folder.filePath(QStringLiteral("draussen")));
        Server.SetData(provider, {Folder.path()});
        Token = QUrl(Server.URL()).path().chopped(1).toLatin1();
        Port = QByteArray::number(Server.Port());
        // What the server serves, read through the server itself.
        for (const char *name : {"/logo.png", "/seite.html", "/alt.txt", "/bilder/rahmen.css",
                                 "/a%0D%0ASet-Cookie:%20x=1%22.css"}) {
            const TAnswer answer =
                Ask("GET " + Token + name + " HTTP/1.1\r\nHost: 127.0.0.1:" + Port + "\r\n\r\n");
            FuzzCheck(answer.Head.value(0) == "HTTP/1.1 200 OK");
            Bodies.insert(answer.Body);
        }
    }

    TAnswer Ask(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(Server.Port()));
        FuzzCheck(socket.waitForConnected(5000));
        socket.write(request);
        QByteArray received;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
            received += socket.readAll();
        received += socket.readAll();
        // The server answers every complete head and then closes: it never leaves the client waiting.
        FuzzCheck(socket.state() != QAbstractSocket::ConnectedState);
        // The head's lines end with CR LF, and none holds a line end of its own.
        const qsizetype end = received.indexOf("\r\n\r\n");
        FuzzCheck(end > 0);
        QList<QByteArray> head = (received.left(end) + '\r').split('\n');
        for (QByteArray &line : head) {
            FuzzCheck(line.endsWith('\r'));
            line.chop(1);
            FuzzCheck(!line.contains('\r'));
        }
        return {head, received.mid(end + 4)};
    }

    QTemporaryDir Folder, Outside;
    TServer Server{false};
    QByteArray Token;
    QByteArray Port;
    QSet<QByteArray> Bodies;
};

TServed *Served = nullptr;

// The value of the answer's header of that name (lower case); empty when it has none.
QByteArray Header(const TAnswer &answer, const QByteArray &name)
{
    for (const QByteArray &line : answer.Head.mid(1))
        if (line.toLower().startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    return QByteArray();
}

bool OwnHost(const QByteArray &host)
{
    const QByteArray port = ':' + Served->Port;
    return host.compare("localhost" + port, Qt::CaseInsensitive) == 0 ||
           host.compare("127.0.0.1" + port, Qt::CaseInsensitive) == 0 ||
           (Served->Port == "80" &&
            (host.compare("localhost", Qt::CaseInsensitive) == 0 || host == "127.0.0.1"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    FuzzApplication();
    static TServed served;
    Served = &served;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(LargestHttpHead))
        return 0;
    QByteArray request(reinterpret_cast<const char *>(data), qsizetype(size));
    request.replace("@T", Served->Token).replace("@P", Served->Port);
    // What the server waits for more of is the head reader's part: here every request is complete.
    if (!request.contains("\r\n\r\n"))
        request += "\r\n\r\n";
    const TAnswer answer = Served->Ask(request);

    // Only the answers the server means, with only its own headers, each on a line of its own.
    const QByteArray &status = answer.Head.value(0);
    const int code = status.mid(9, 3).toInt();
    FuzzCheck(status.startsWith("HTTP/1.1 ") &&
              (code == 200 || code == 400 || code == 404 || code == 405 || code == 421));
    for (const QByteArray &line : answer.Head.mid(1)) {
        const QByteArray name = line.left(line.indexOf(':')).toLower();
        FuzzCheck(name == "cache-control" || name == "connection" || name == "content-type" ||
                  name == "content-length" || name == "content-disposition" || name == "allow");
    }
    FuzzCheck(Header(answer, "content-length") == QByteArray::number(answer.Body.size()));
    FuzzCheck(!answer.Body.contains(Secret));

    // The server goes by the head as it reads it: something is served only for a GET of its own host whose
    // target starts with the token, and only what it serves.
    const THttpHead head = ReadHttpHead(request);
    const bool own =
        head.State != THttpHead::hsIncomplete && head.State != THttpHead::hsBadRequest && OwnHost(head.Host);
    if (code == 200)
        FuzzCheck(own && head.State == THttpHead::hsGet && head.Target.startsWith(Served->Token + '/') &&
                  Served->Bodies.contains(answer.Body));
    FuzzCheck((code == 400) == (head.State == THttpHead::hsBadRequest));
    FuzzCheck((code == 421) == (head.State != THttpHead::hsBadRequest && !own));
    FuzzCheck((code == 405) == (own && head.State == THttpHead::hsNotAllowed));
    return 0;
}
