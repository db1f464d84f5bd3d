#pragma once

#include <QByteArray>
#include <QTcpServer>

// A local HTTP server for URL loading tests: every request gets the same answer, or none at all for
// status 0 (the connection then stays open). Runs on the thread that created it and is served by that
// thread's event loop.
class HttpResponder : public QObject
{
public:
    HttpResponder(int status, const QByteArray &body);

    // "http://127.0.0.1:PORT" + path
    QString Url(const QString &path) const;
    int Requests() const { return FRequests; }

private:
    void Accept();

    QTcpServer FServer;
    int FStatus;
    QByteArray FBody;
    int FRequests = 0;
};
