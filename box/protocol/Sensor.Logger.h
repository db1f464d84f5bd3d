#pragma once

#include "box/protocol/Sensor.Intern.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>

class ESensor;
class TLogHandlerSensor;

// The kind of work a login at the sensor service is for; it only names the work in the traffic log.
enum TLoginType : uint8_t
{
    ltNormal,
    ltConfig,
    ltStatus,
    ltPolling,
    ltMeasure,
    ltUpload,
    ltTicker,
    ltDebug,
    ltDebPoll
};

// The facade of the box traffic log. Every part of the box layer calls these class operations; when
// no traffic log is open (no handler installed) each of them returns at once without effect. Safe to
// call from any thread.
class TLogger
{
public:
    TLogger() = delete;

    // The open traffic log's handler, installed and removed by the log's factory; nullptr when closed.
    static void SetHandler(TLogHandlerSensor *handler);
    static TLogHandlerSensor *Handler();

    static void Message(const QString &value);
    static void Text(TLoginType loginType, const QString &value);
    static void Statistics(const QString &value);

    static void Fabricate(TBoxType boxType);
    static void Discreate(const QString &name);
    static void Open(const QString &name);
    static void Close(const QString &name);
    static void OpenPort(const QString &name);
    static void ClosePort(const QString &name);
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

    // A sent frame, with its checksum stored behind the data.
    static void Output(const TSegment &segment);
    // A received frame at its position in the read page, with the reply time in milliseconds.
    static void Input(const TSegment &segment, int buffPos, uint32_t time);
    // The rest of a long reply.
    static void Input(const QByteArray &data, int offset, int size, uint32_t time);

    static void Transfer(const QString &text);
    static void Error(const std::exception &value);
    static void Error(const ESensor &value);
    static void Error(const QString &value);
    static void Ticker();
};

// A login written to the traffic log for the work of one scope, with its logout on every way out.
class TLogLogin
{
public:
    TLogLogin(const QString &name, TLoginType loginType, int level) : m_name(name), m_level(level)
    {
        TLogger::Login(m_name, loginType, m_level);
    }
    ~TLogLogin() { TLogger::Logout(m_name, m_level); }
    TLogLogin(const TLogLogin &) = delete;
    TLogLogin &operator=(const TLogLogin &) = delete;

private:
    QString m_name;
    int m_level;
};
