#pragma once

#include "templateproc/core/session/Zep.Session.h"

#include <QStringList>

#include <memory>
#include <mutex>

class QIODevice;
class QThread;
class TProvider;
class THttpListener;

// How much of the machine the server gives its clients.
struct TServerLimits
{
    // A connection whose request has not come complete this long after it opened, or that has taken
    // nothing of its answer for this long, is closed.
    int IdleMs = 10000;
    // The most connections at once; a further one makes room by closing the oldest that still waits for
    // its request, else it is closed.
    int MaxConnections = 64;
};

// The local HTTP server of a session: serves the media of the provider by name, and files of the
// session's folders, to the browser, the shell and the MHT packer on this machine. It listens on the
// loopback address only, on port 80 or, where that is taken or refused, on the first free port of 50080
// to 50100. Every other user and program of the machine can reach that port, and a web page can reach it
// under a name of its own that resolves to the loopback address, so a request is answered only when its
// path starts with the random token of this server (which only the URLs it hands out carry) and its Host
// header names the server's own address and port. Requests are answered on a thread of the server's own,
// each under the provider's lock while the medium is looked up. Created and destroyed on one thread;
// SetData may be called from it at any time.
class TServer : public ISessionServer
{
public:
    // Starts listening; debug writes start, stop and each requested path to the debug output
    // (DebugOut). No free port raises EZelError "Der HTTP-Server kann an keinen Port
    // gebunden werden".
    explicit TServer(bool debug, TServerLimits limits = {});
    ~TServer() override;

    // "http://localhost/<token>/", with ":port" after the host name unless the port is 80.
    QString URL() const override;
    void SetData(std::shared_ptr<TProvider> provider, const QStringList &folders) override;
    int Port() const { return FHttpPort; }

private:
    friend class THttpListener;
    // What a request for the path (the part after the token) gets: a medium, a file of the folders, or
    // nothing (no body).
    struct TAnswer
    {
        std::unique_ptr<QIODevice> Body;
        QByteArray ContentType;
        QString FileName; // set when a file is served
    };
    TAnswer Answer(const QString &path);
    // Whether the Host header names this server: "localhost" or "127.0.0.1" with its port (which may be
    // left out for port 80).
    bool IsOwnHost(const QByteArray &host) const;
    // "/<token>/".
    QByteArray TokenPath() const { return '/' + FToken + '/'; }
    QString FolderFile(const QString &name) const;
    void Stop();

    std::unique_ptr<QThread> FThread;
    THttpListener *FListener = nullptr; // lives on FThread, deleted there
    std::mutex FDataLock;
    std::shared_ptr<TProvider> FProvider;
    QStringList FFolders;
    bool FDebug = false;
    int FHttpPort = 80;
    TServerLimits FLimits;
    QByteArray FToken;
};
