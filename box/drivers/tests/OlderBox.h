#pragma once

#include "box/conversation/fake/FakeBox.h"
#include "box/protocol/Compression.h"

#include <QByteArray>

#include <chrono>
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
// A test that wants the box to measure gives it the curve of its next measurement (SetMeasurement);
// everything else (other stored measurements, calibration, direct access) the tests script with the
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

    // The box's next measurement, run after cmNewMeas as the box runs it: it waits waitMs at its
    // threshold (smThreshold), takes the curve in real time at the rate its measuring configuration
    // names (smMeasure, live values follow the curve), then shows the result (smResult) and keeps the
    // measurement in its memory as the next index, with its header, its result values (the peak force
    // first) and the curve compressed with codec. cmOk or cmReady make it ready again.
    void SetMeasurement(const TSamples &curve, TCodec codec, int waitMs = 100);
    // The commands received, in order.
    std::vector<TAnweisung> Commands();

private:
    struct TStored
    {
        TErgebnis Ergebnis;
        TResultat Resultat;
        TCodec Codec = cdNone;
        QByteArray Coded;
    };

    QByteArray AnswerKonfig(TFakeBox &box, const TSegment &request);
    QByteArray AnswerClock(TFakeBox &box, const TSegment &request);
    QByteArray AnswerCommand(TFakeBox &box, const TSegment &request);
    QByteArray AnswerLive(TFakeBox &box, const TSegment &request);
    // The stored measurement a request names, or none.
    const TStored *StoredOf(const TSegment &request) const;
    // Moves a running measurement on by the time that has passed; the caller holds the lock.
    void Advance();
    int64_t MemoryValue(uint8_t par, uint8_t index) const;
    double SampleRate() const;

    TFakeBox &m_box;
    std::mutex m_mutex;
    TBoxVersion m_version;
    TStatusOTR2 m_status;
    std::map<std::pair<uint8_t, uint8_t>, QByteArray> m_memory;
    TZeit m_clock;
    std::vector<TAnweisung> m_commands;
    TSamples m_curve;
    TCodec m_codec = cdNone;
    std::chrono::milliseconds m_wait{0};
    std::optional<std::chrono::steady_clock::time_point> m_started;
    std::map<uint8_t, TStored> m_stored;
};
