#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Logging.Types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>

class ESensor;
class ISymbolLookup;

// The facade of the box traffic log. Every part of the box layer calls these class operations; when
// no traffic log is open (no handler installed) or it is disabled, each of them returns at once without
// effect. Safe to call from any thread: the facade's own state (last modes, logins, the last live-value
// request, the ticker watch) is guarded, and the items of one call reach the log together, so that the
// lines of frames from two slots never mix.
class TLogger
{
public:
    using THandler = TLogHandlerSensor;

    TLogger() = delete;

    // The open traffic log's handler, installed and removed by the log's factory; empty when closed. A
    // handler removed while a call uses it lives until that call ends. A new log starts without the
    // modes logged before.
    static void SetHandler(std::shared_ptr<TLogHandlerSensor> handler);
    static std::shared_ptr<TLogHandlerSensor> Handler();

    static void Message(const QString &value);
    // A formatted text (notation of FormatLogText), formatted by the log's thread when it writes it.
    static void MessageFmt(const QString &format, TLogArgs args);
    static void Text(TLoginType loginType, const QString &value);
    static void Statistics(const QString &value);

    static void Fabricate(TBoxType boxType);
    static void Discreate(const QString &name);
    static void Open(const QString &name);
    static void Close(const QString &name);
    static void OpenPort(const QString &name);
    static void ClosePort(const QString &name);
    // The handler learns that the kind is logged in; the kinds are stacked per thread, so that a
    // logout pops the kind its own thread logged in with.
    static void Login(const QString &name, TLoginType loginType, int level);
    static void Logout(const QString &name, int level);
    static void Command(TAnweisung value);
    static void Mode(TModus mode, TSensorNum sensorNum);

    static void Write(const std::array<uint8_t, 100> &page, int size);
    static void Read(const std::array<uint8_t, 100> &page, int size);
    static void Read(const std::array<uint8_t, 100> &page, int offset, int size);
    static void Cancel(const std::array<uint8_t, 100> &page, int size);
    static void Cancel(const std::array<uint8_t, 100> &page, int offset, int size);
    static void Write(int count);
    static void Read(int count);

    // A sent frame, with its checksum stored behind the data. The symbols of the box's firmware name
    // the configuration parameter of the frame; without them it shows by number.
    static void Output(const TSegment &segment, ISymbolLookup *symbols = nullptr);
    // A received frame at its position in the read page, with the reply time in milliseconds. A version
    // reply tells the symbols the box's firmware build.
    static void Input(const TSegment &segment, int buffPos, uint32_t time, ISymbolLookup *symbols = nullptr);
    // The rest of a long reply.
    static void Input(const QByteArray &data, int offset, int size, uint32_t time);

    // A transfer line of the transports, formatted as MessageFmt.
    static void Transfer(const QString &format, TLogArgs args);
    static void Error(const std::exception &value);
    static void Error(const ESensor &value);
    static void Error(const QString &value);
    static void Ticker();
};

// Bytes that the calling thread exchanges with a box but that the log must never show, such as the
// firmware's access code. While the scope lives, the frames this thread logs show every occurrence of
// the secret blanked, and the raw pages it reads or writes only their byte count (a stuffed page may
// split the secret, so it cannot be found in them reliably).
class TLogSecret
{
public:
    explicit TLogSecret(const QByteArray &secret);
    ~TLogSecret();
    TLogSecret(const TLogSecret &) = delete;
    TLogSecret &operator=(const TLogSecret &) = delete;
};

// A login of one kind under a name, written to the traffic log for the work of one scope, with its
// logout on every way out of the scope.
class TLoginEntry
{
public:
    TLoginEntry(const QString &name, TLoginType loginType, int level = 0) : m_name(name), m_level(level)
    {
        TLogger::Login(m_name, loginType, m_level);
    }
    ~TLoginEntry() { TLogger::Logout(m_name, m_level); }
    TLoginEntry(const TLoginEntry &) = delete;
    TLoginEntry &operator=(const TLoginEntry &) = delete;

private:
    QString m_name;
    int m_level;
};
