#pragma once

#include <QByteArray>
#include <QMap>

// An answer of the local HTTP server as a client on this machine reads it.
struct THttpAnswer
{
    int Status = 0;                       // 0 when no answer came
    QMap<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
};

// Sends "GET target HTTP/1.1" to host:port, with that as its Host, and reads the answer until the server
// closes.
THttpAnswer HttpGet(const QByteArray &host, int port, const QByteArray &target);
