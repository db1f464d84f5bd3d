/*
 * Turns log items into records in a memory buffer and passes each to the network link, silencing
 * or waking the handler as viewers go and come. Init must run before Open, since it points the
 * writer at the buffer. Items, clear requests and the connection header share that buffer, so each
 * is written and sent under one lock.
 */
#include "foundation/logging/Logging.TetherAdapter.h"

#include "foundation/logging/Logging.Handler.h"

#include <utility>

TLogTetherAdapter::TLogTetherAdapter(const QString &)
    : FTransmit(std::make_unique<TLogTethering>(QStringLiteral("Writer")))
{
    FLogStream.open(QIODevice::WriteOnly);
    FTransmit->SetOnConnected(
        [this](bool connected, const TLogTethering::TProfileInfo &) { Connected(connected); });
    FTransmit->SetOnCommand([this](TLogCommand value) { Command(value); });
}

TLogTetherAdapter::~TLogTetherAdapter()
{
    // The link's thread ends first, so that no event reaches this object while it goes.
    FTransmit.reset();
}

void TLogTetherAdapter::Init(TLogHandler &handler)
{
    TLogStreamAdapter::Init(handler);
    FWriter->SetStream(&FLogStream);
}

void TLogTetherAdapter::Open()
{
    {
        const std::lock_guard lock(FLock);
        FOpen = true;
    }
    // Silencing after Connect could undo the wake-up of a viewer that was found quickly.
    FHandler->SetSilent(true);
    FTransmit->Connect();
}

void TLogTetherAdapter::Close()
{
    const std::lock_guard lock(FLock);
    FOpen = false;
    FTransmit->Cancel();
}

bool TLogTetherAdapter::SendRecord()
{
    const bool sent = FTransmit->Send(FRecord);
    // Position and content are reset together, also after a refused send, so that the next record
    // starts at offset zero.
    FLogStream.seek(0);
    FRecord.clear();
    return sent;
}

void TLogTetherAdapter::Write(const QString &value, TLogItem *item)
{
    const std::lock_guard lock(FLock);
    TLogStreamAdapter::Write(value, item);
    FWriter->WriteItem(value, item);
    if (!SendRecord() && item)
        FRefused = true;
}

bool TLogTetherAdapter::TakeRefused()
{
    const std::lock_guard lock(FLock);
    return std::exchange(FRefused, false);
}

void TLogTetherAdapter::Clear()
{
    const std::lock_guard lock(FLock);
    FWriter->WriteClear();
    SendRecord();
}

void TLogTetherAdapter::Connected(bool connected)
{
    const std::lock_guard lock(FLock);
    // Close may only queue the cancellation, so a connection event can still arrive after it.
    if (!FOpen)
        return;
    if (connected) {
        try {
            FWriter->WriteHeader();
            FWriter->WriteData();
        } catch (...) {
            // A partly written header must not stay in front of the next record.
            FLogStream.seek(0);
            FRecord.clear();
            throw;
        }
        SendRecord();
    }
    FHandler->SetSilent(!connected);
}

void TLogTetherAdapter::Command(TLogCommand value)
{
    const std::lock_guard lock(FLock);
    if (FOpen)
        FHandler->Command(value);
}
