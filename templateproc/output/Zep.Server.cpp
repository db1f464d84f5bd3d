#include "templateproc/output/Zep.Server.h"

#include "templateproc/core/base/DebugOut.h"
#include "templateproc/core/base/Zep.ContentTypes.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/output/Zep.HttpConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace {

constexpr int FirstPort = 80;
constexpr int FirstSparePort = 50080;
constexpr int LastPort = 50100;

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Server", text);
}

// Port 80 needs root: refused to others, it counts as taken.
bool PortTaken(QAbstractSocket::SocketError error, int port)
{
    return error == QAbstractSocket::AddressInUseError ||
           (port == FirstPort && error == QAbstractSocket::SocketAccessError);
}

// The Content-Disposition of a served file. The name may hold anything a file name can, line ends and
// quotes among it: it goes into the header only percent-encoded, and as a plain name too when it is plain
// printable ASCII.
QByteArray Disposition(const QString &fileName)
{
    const QByteArray encoded = QUrl::toPercentEncoding(fileName);
    if (encoded == fileName.toLatin1() && !encoded.contains('%'))
        return "attachment; filename=\"" + encoded + '"';
    return "attachment; filename*=UTF-8''" + encoded;
}

// The MIME type of a medium or file by its name; a page without extension is HTML, as browsers expect.
QByteArray ContentTypeOf(const QString &name)
{
    const QString type = WebContentType(name);
    if (!type.isEmpty())
        return type.toLatin1();
    return TFileTypeStrings::FileType(name, ftNone) == ftNone ? "text/html" : "application/octet-stream";
}

// The character set of a text medium's bytes, which carry a byte-order mark only in the Unicode
// encodings: without it a browser would have to guess.
QByteArray Charset(TMedium &medium, const QByteArray &contentType)
{
    const auto *text = dynamic_cast<TTxtMedium *>(&medium);
    if (!text || !contentType.startsWith("text/"))
        return QByteArray();
    switch (text->Encoding()) {
    case teAnsi:
        return "; charset=windows-1252";
    case teUtf16LE:
        return "; charset=utf-16le";
    case teUtf16BE:
        return "; charset=utf-16be";
    default:
        return "; charset=utf-8";
    }
}

} // namespace

// The listening socket and its connections, on the server's thread.
class THttpListener : public QObject
{
public:
    explicit THttpListener(TServer &server) : FServer(server)
    {
        connect(&FTcp, &QTcpServer::newConnection, this, &THttpListener::Accept);
    }

    // The error of binding the port; UnknownSocketError when it listens.
    QAbstractSocket::SocketError Listen(int port)
    {
        if (FTcp.listen(QHostAddress::LocalHost, quint16(port)))
            return QAbstractSocket::UnknownSocketError;
        FError = FTcp.errorString();
        return FTcp.serverError();
    }
    QString Error() const { return FError; }

private:
    void Accept()
    {
        while (QTcpSocket *socket = FTcp.nextPendingConnection()) {
            if (FConnections.size() >= FServer.FLimits.MaxConnections && !MakeRoom()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // A child, so that connections still open go with the listener.
            auto *connection = new THttpConnection(
                socket, FServer.FLimits.IdleMs,
                [this](const THttpRequest &request) { return Answer(request); },
                [this](THttpConnection *ended) { FConnections.removeOne(ended); });
            connection->setParent(this);
            FConnections.append(connection);
        }
    }

    // Closes the oldest connection that still waits for its request; false when every one is answering.
    bool MakeRoom()
    {
        for (THttpConnection *connection : std::as_const(FConnections))
            if (connection->WaitsForRequest()) {
                connection->Abort();
                return true;
            }
        return false;
    }

    THttpReply Answer(const THttpRequest &request)
    {
        if (!FServer.IsOwnHost(request.Host))
            return THttpReply::Text("421 Misdirected Request", "Content-Type: text/plain; charset=utf-8\r\n",
                                    Tr("Falscher Host").toUtf8());
        if (request.Method != "GET")
            return THttpReply::Text("405 Method Not Allowed", "Allow: GET\r\n", "");
        const QByteArray &target = request.Target;
        const qsizetype query = target.indexOf('?');
        const QByteArray path = query < 0 ? target : target.left(query);
        const QByteArray tokenPath = FServer.TokenPath();
        TServer::TAnswer answer;
        // The token is compared before any decoding: it is plain hex, and only the rest names a medium.
        if (path.startsWith(tokenPath))
            answer = FServer.Answer(QUrl::fromPercentEncoding(path.mid(tokenPath.size() - 1)));
        if (!answer.Body)
            return THttpReply::Text("404 Not Found", "Content-Type: text/plain; charset=utf-8\r\n",
                                    Tr("Nicht gefunden").toUtf8());
        QByteArray headers = "Content-Type: " + answer.ContentType + "\r\n";
        if (!answer.FileName.isEmpty())
            headers += "Content-Disposition: " + Disposition(QFileInfo(answer.FileName).fileName()) + "\r\n";
        return {"200 OK", headers, std::move(answer.Body)};
    }

    TServer &FServer;
    // Before the listener: its connections, which it frees, report their end to it.
    QList<THttpConnection *> FConnections;
    // A child, so that it moves to the server's thread with the listener.
    QTcpServer FTcp{this};
    QString FError;
};

TServer::TServer(bool debug, TServerLimits limits)
    : FThread(std::make_unique<QThread>()), FDebug(debug), FLimits(limits)
{
    // 128 random bits: a client that does not have an URL of this server cannot guess them.
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 4);
    FToken = random.toHex();
    FThread->setObjectName(QStringLiteral("HTTP-Server"));
    FThread->start();
    FListener = new THttpListener(*this);
    FListener->moveToThread(FThread.get());
    for (FHttpPort = FirstPort;; FHttpPort = FHttpPort == FirstPort ? FirstSparePort : FHttpPort + 1) {
        QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
        QMetaObject::invokeMethod(
            FListener, [this, &error] { error = FListener->Listen(FHttpPort); },
            Qt::BlockingQueuedConnection);
        if (error == QAbstractSocket::UnknownSocketError)
            break;
        if (!PortTaken(error, FHttpPort) || FHttpPort >= LastPort) {
            const QString reason = FListener->Error();
            Stop();
            throw EZelError(Tr("Der HTTP-Server kann an keinen Port gebunden werden"), reason);
        }
    }
    if (FDebug)
        DebugOutFmt("HTTP-Server gestartet (Port = %d)", FHttpPort);
}

TServer::~TServer()
{
    Stop();
    if (FDebug)
        DebugOutFmt("HTTP-Server gestoppt (Port = %d)", FHttpPort);
}

// The listener goes on its own thread, with the connections it still serves.
void TServer::Stop()
{
    QMetaObject::invokeMethod(
        FListener, [this] { delete FListener; }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

QString TServer::URL() const
{
    const QString token = QString::fromLatin1(TokenPath());
    return FHttpPort == FirstPort ? QStringLiteral("http://localhost") + token
                                  : QStringLiteral("http://localhost:%1").arg(FHttpPort) + token;
}

bool TServer::IsOwnHost(const QByteArray &host) const
{
    const QByteArray port = ':' + QByteArray::number(FHttpPort);
    for (const QByteArray &name : {QByteArray("localhost"), QByteArray("127.0.0.1")})
        if (host.compare(name + port, Qt::CaseInsensitive) == 0 ||
            (FHttpPort == FirstPort && host.compare(name, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

void TServer::SetData(std::shared_ptr<TProvider> provider, const QStringList &folders)
{
    std::lock_guard lock(FDataLock);
    FProvider = std::move(provider);
    FFolders = folders;
}

TServer::TAnswer TServer::Answer(const QString &path)
{
    if (FDebug)
        DebugOut(path);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QString name = path.mid(1);
    std::unique_lock lock(FDataLock);
    const std::shared_ptr<TProvider> provider = FProvider;
    const QString file = FolderFile(name);
    lock.unlock();
    if (provider) {
        std::unique_ptr<QIODevice> stream;
        QByteArray type = ContentTypeOf(name);
        {
            TProviderLock providerLock(*provider);
            if (TMedium *medium = provider->Find(name)) {
                stream = medium->ServeStream();
                type += Charset(*medium, type);
            }
        }
        // The reader is the request's own: it is read after the provider's lock is released.
        if (stream)
            return {std::move(stream), type, QString()};
    }
    auto content = std::make_unique<QFile>(file);
    if (file.isEmpty() || !content->open(QIODevice::ReadOnly))
        return {};
    return {std::move(content), ContentTypeOf(file), file};
}

// The file of that name in the first folder that holds it; never one outside the folders, however the
// name climbs up or points elsewhere (absolute names, "..", links out of the folder).
QString TServer::FolderFile(const QString &name) const
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    for (const QString &folder : FFolders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        const QString file = QFileInfo(QDir(root).filePath(name)).canonicalFilePath();
        if (!file.isEmpty() && file.startsWith(root + QLatin1Char('/')) && QFileInfo(file).isFile())
            return file;
    }
    return QString();
}
