#pragma once

#include "foundation/logging/Logging.Adapters.h"
#include "foundation/logging/Logging.Tethering.h"

#include <QBuffer>

#include <memory>
#include <mutex>

// Sends a log live to a log viewer: each record of the tagged stream as one resource. While no viewer
// is connected the handler is silent, so that its items wait in the queue; a viewer that connects gets
// the header and tag 11, then the items collected meanwhile. The viewer's commands go to the handler.
class TLogTetherAdapter : public TLogStreamAdapter
{
public:
    // The role of the link is "Writer"; appName is not used.
    explicit TLogTetherAdapter(const QString &appName);
    ~TLogTetherAdapter() override;

    void Init(TLogHandler &handler) override;
    // Silences the handler and starts looking for a viewer.
    void Open() override;
    void Close() override;
    void Write(const QString &value, TLogItem *item) override;
    // An item written after the viewer went away and before the handler fell silent.
    bool TakeRefused() override;
    // Tag 12: the viewer discards what it shows.
    void Clear() override;

    TLogTethering &Transmit() const { return *FTransmit; }

private:
    void Connected(bool connected);
    void Command(TLogCommand value);
    // Sends what the writer put into the record buffer and empties it; false without a viewer.
    bool SendRecord();

    // Serialises the connection event (link thread) with the records of the log's thread: the header
    // of a connection goes out whole before any item on it.
    std::mutex FLock;
    bool FOpen = false;
    bool FRefused = false;
    QByteArray FRecord;
    QBuffer FLogStream{&FRecord};
    std::unique_ptr<TLogTethering> FTransmit;
};
