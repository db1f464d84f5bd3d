#pragma once

#include "templateproc/core/session/Zep.Session.h"

#include <QStringList>

#include <memory>
#include <mutex>

class QThread;
class TProvider;
class THttpListener;

// The local HTTP server of a session: serves the media of the provider by name, and files of the
// session's folders, to the browser, the shell and the MHT packer on this machine. It listens on the
// loopback address only, on port 80 or, where that is taken or refused, on the first free port of 50080
// to 50100. Requests are answered on a thread of the server's own, each under the provider's lock while
// the medium is looked up. Created and destroyed on one thread; SetData may be called from it at any time.
class TServer : public ISessionServer
{
public:
    // Starts listening; debug writes start, stop and each requested path to the debug output
    // (DebugOut). No free port raises EZelError "Der HTTP-Server kann an keinen Port
    // gebunden werden".
    explicit TServer(bool debug);
    ~TServer() override;

    // "http://localhost/", with ":port" before the last "/" unless the port is 80.
    QString URL() const override;
    void SetData(std::shared_ptr<TProvider> provider, const QStringList &folders) override;
    int Port() const { return FHttpPort; }

private:
    friend class THttpListener;
    // What a request for the path gets: a medium, a file of the folders, or nothing.
    struct TAnswer
    {
        bool Found = false;
        QByteArray Body;
        QByteArray ContentType;
        QString FileName; // set when a file is served
    };
    TAnswer Answer(const QString &path);
    QString FolderFile(const QString &name) const;
    void Stop();

    std::unique_ptr<QThread> FThread;
    THttpListener *FListener = nullptr; // lives on FThread, deleted there
    std::mutex FDataLock;
    std::shared_ptr<TProvider> FProvider;
    QStringList FFolders;
    bool FDebug = false;
    int FHttpPort = 80;
};
