#include "box/protocol/Sensor.Logger.h"

#include <atomic>

// Until the protocol log's handler class exists no traffic log can be opened, so every operation
// takes the closed-log path.

namespace {
std::atomic<TLogHandlerSensor *> g_handler{nullptr};
}

void TLogger::SetHandler(TLogHandlerSensor *handler)
{
    g_handler.store(handler);
}

TLogHandlerSensor *TLogger::Handler()
{
    return g_handler.load();
}

void TLogger::Message(const QString &)
{}
void TLogger::Text(TLoginType, const QString &)
{}
void TLogger::Statistics(const QString &)
{}
void TLogger::Fabricate(TBoxType)
{}
void TLogger::Discreate(const QString &)
{}
void TLogger::Open(const QString &)
{}
void TLogger::Close(const QString &)
{}
void TLogger::OpenPort(const QString &)
{}
void TLogger::ClosePort(const QString &)
{}
void TLogger::Login(const QString &, TLoginType, int)
{}
void TLogger::Logout(const QString &, int)
{}
void TLogger::Command(TAnweisung)
{}
void TLogger::Mode(TModus, TSensorNum)
{}
void TLogger::Write(const std::array<uint8_t, 100> &, int)
{}
void TLogger::Read(const std::array<uint8_t, 100> &, int)
{}
void TLogger::Read(const std::array<uint8_t, 100> &, int, int)
{}
void TLogger::Cancel(const std::array<uint8_t, 100> &, int)
{}
void TLogger::Cancel(const std::array<uint8_t, 100> &, int, int)
{}
void TLogger::Write(int)
{}
void TLogger::Read(int)
{}
void TLogger::Output(const TSegment &)
{}
void TLogger::Input(const TSegment &, int, uint32_t)
{}
void TLogger::Input(const QByteArray &, int, int, uint32_t)
{}
void TLogger::Transfer(const QString &)
{}
void TLogger::Error(const std::exception &)
{}
void TLogger::Error(const ESensor &)
{}
void TLogger::Error(const QString &)
{}
void TLogger::Ticker()
{}
