#include "templateproc/output/Zep.Server.h"

#include "templateproc/core/base/DebugOut.h"
#include "templateproc/core/base/Zep.ContentTypes.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/output/Zep.HttpHead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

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

QByteArray Response(const QByteArray &status, const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nCache-Control: no-cache\r\nConnection: close\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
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
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                FHeads.remove(socket);
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(*socket); });
        }
    }

    void Read(QTcpSocket &socket)
    {
        QByteArray &received = FHeads[&socket];
        received += socket.readAll();
        const THttpHead head = ReadHttpHead(received);
        if (head.State == THttpHead::hsIncomplete)
            return;
        FHeads.remove(&socket);
        // Whatever the client sends after its request is not read.
        disconnect(&socket, &QTcpSocket::readyRead, this, nullptr);
        if (head.State == THttpHead::hsBadRequest)
            socket.write(Response("400 Bad Request", "", ""));
        else if (head.State == THttpHead::hsNotAllowed)
            socket.write(Response("405 Method Not Allowed", "Allow: GET\r\n", ""));
        else
            socket.write(Answer(head.Path));
        socket.disconnectFromHost();
    }

    QByteArray Answer(const QString &path)
    {
        const TServer::TAnswer answer = FServer.Answer(path);
        if (!answer.Found)
            return Response("404 Not Found", "Content-Type: text/plain; charset=utf-8\r\n",
                            Tr("Nicht gefunden").toUtf8());
        QByteArray headers = "Content-Type: " + answer.ContentType + "\r\n";
        if (!answer.FileName.isEmpty())
            headers += "Content-Disposition: attachment; filename=\"" +
                       QFileInfo(answer.FileName).fileName().toUtf8().replace('"', "") + "\"\r\n";
        return Response("200 OK", headers, answer.Body);
    }

    TServer &FServer;
    // Before the listener: its connections, which it frees, report their end to it.
    QHash<QTcpSocket *, QByteArray> FHeads;
    // A child, so that it moves to the server's thread with the listener.
    QTcpServer FTcp{this};
    QString FError;
};

TServer::TServer(bool debug) : FThread(std::make_unique<QThread>()), FDebug(debug)
{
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
    return FHttpPort == FirstPort ? QStringLiteral("http://localhost/")
                                  : QStringLiteral("http://localhost:%1/").arg(FHttpPort);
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
            return {true, stream->readAll(), type, QString()};
    }
    QFile content(file);
    if (file.isEmpty() || !content.open(QIODevice::ReadOnly))
        return {};
    return {true, content.readAll(), ContentTypeOf(file), file};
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
