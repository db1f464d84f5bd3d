#pragma once

#include "box/protocol/fake/FakeBox.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// An older box for the driver tests, played by the fake box. While no scripted step is queued for them
// it answers the jobs that every conversation with it needs: its version, its status, its commands,
// its clock and its configuration memory. The memory holds every parameter of the model with the
// width the firmware gives it; a write stores the value bytes as sent, a read answers them, and a
// parameter the memory does not hold is refused as the box refuses it (operation 0 and an error pair).
// Everything else (stored measurements, curves, calibration, direct access) the tests script with the
// fake box's steps.
//
// The answers are built on the thread that serves the fake box; the state has its own lock.
class TOlderBox
{
public:
    explicit TOlderBox(TFakeBox &box);

    // The firmware build and the model's identification number (272 OTR2, 510 OTR2-2) of the next
    // version reply.
    void SetVersion(uint16_t build, uint16_t idNr = 272, uint8_t softMajor = 2);
    TBoxVersion Version();
    void SetStatus(TModus mode, TZustand zustand = {}, uint8_t fehler = 0);

    // A parameter of the configuration memory: value little-endian in width bytes.
    void SetParam(uint8_t par, uint8_t index, int64_t value, int width);
    // The stored value zero-extended; nullopt when the memory does not hold it.
    std::optional<uint32_t> Param(uint8_t par, uint8_t index);
    // The value bytes of a parameter as the box keeps them.
    QByteArray ParamBytes(uint8_t par, uint8_t index);
    void RemoveParam(uint8_t par, uint8_t index);

    TZeit Clock();

private:
    QByteArray AnswerKonfig(TFakeBox &box, const TSegment &request);
    QByteArray AnswerClock(TFakeBox &box, const TSegment &request);

    std::mutex m_mutex;
    TBoxVersion m_version;
    TStatusOTR2 m_status;
    std::map<std::pair<uint8_t, uint8_t>, QByteArray> m_memory;
    TZeit m_clock;
};
