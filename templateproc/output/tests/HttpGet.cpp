/*
 * Fetches one target over a plain blocking socket and splits the raw answer into status, headers
 * and body without any HTTP library.
 */
#include "HttpGet.h"

#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

THttpAnswer HttpGet(const QByteArray &host, int port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QString::fromLatin1(host)), quint16(port));
    THttpAnswer answer;
    if (!socket.waitForConnected(5000))
        return answer;
    socket.write("GET " + target + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray all;
    // The loop ends when the server closes or stays silent for ten seconds; bytes that arrived
    // with the closing are still buffered and are taken by the readAll after it.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        all += socket.readAll();
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    const QList<QByteArray> lines = all.left(end).split('\n');
    answer.Status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            answer.Headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    answer.Body = all.mid(end + 4);
    return answer;
}
