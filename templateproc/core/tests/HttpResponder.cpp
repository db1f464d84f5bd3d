/*
 * Gives tests an HTTP endpoint with one canned answer: the constructor listens on a port the
 * system picks, Url() puts that port into addresses, and Accept() attaches a handler to each
 * pending connection.
 */
#include "templateproc/core/tests/HttpResponder.h"

#include <QTcpSocket>

#include <memory>

HttpResponder::HttpResponder(int status, const QByteArray &body) : FStatus(status), FBody(body)
{
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, &HttpResponder::Accept);
}

QString HttpResponder::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
}

void HttpResponder::Accept()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        socket->setParent(this);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            // The request may arrive in pieces, so the bytes collect in the shared buffer until
            // the blank line that ends the head.
            if (!request->contains("\r\n\r\n"))
                return;
            // Counted before the status is looked at, so a request left unanswered counts too.
            ++FRequests;
            if (FStatus == 0)
                return;
            const QByteArray reason = FStatus == 200 ? "OK" : "Not Found";
            socket->write("HTTP/1.1 " + QByteArray::number(FStatus) + ' ' + reason +
                          "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(FBody.size()) + "\r\n\r\n" + FBody);
            socket->disconnectFromHost();
        });
    }
}
