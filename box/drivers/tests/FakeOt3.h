#pragma once

#include "box/conversation/fake/FakeBox.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

// A newer box on the wire, for the tests of its driver: the scripted fake box answers with the state
// of a box that keeps configuration parameters and a calibration block, reports its status, switches
// its baud rate when told, and streams a force profile once started. It numbers the samples from 0 at
// every start and sends them in frames at a steady pace; it answers block requests from the samples
// it sent. Frames can be held back (lost on the way), the answers to the requests for a block can
// come late, a block can be gone when it is asked for, and the box can fall silent.
//
// Every member may be called from any thread.
class TFakeOt3
{
public:
    struct TStreamScript
    {
        TSamples Samples;         // the profile; zeros follow it until the box is stopped
        int FrameSize = 10;       // samples per stream frame
        int IntervalMs = 4;       // between two stream frames
        int TaringMs = 30;        // from the start to the first frame
        std::set<int> LostFrames; // frame numbers (from 0) that never arrive
        // Block number: delay of the answers to its requests.
        std::map<uint16_t, int> LateBlocks;
        // Blocks the box no longer holds when they are asked for.
        std::set<uint16_t> GoneBlocks;
        uint16_t Available = 4; // samples the box reports it still holds
        int StopMs = 0;         // from a stop request to the box's stop
    };

    explicit TFakeOt3(TFakeBox &box);

    // A version this program supports: protocol 3.1, firmware 1.x build 81.
    static TBoxVersion SupportedVersion();
    void SetVersion(const TBoxVersion &version);

    void SetParam(uint8_t par, const QByteArray &bytes);
    QByteArray Param(uint8_t par);
    // The parameters written, in the order of the writes.
    std::vector<uint8_t> Writes();
    // The next write of par is refused with the box's error pair.
    void RefuseWrite(uint8_t par);
    // The calibration block as written (operation byte excluded).
    QByteArray Kalib();

    void SetConfigWord(uint16_t value);
    void SetNoSensor(bool value);
    // Reported in the next status reply only.
    void PressButton(bool longPress);

    void SetStream(const TStreamScript &script);
    bool Streaming();
    // From now on the box answers nothing and streams nothing.
    void FallSilent();
    // Sends a block answer nobody asked for.
    void SendUnaskedBlock(uint16_t number, int count);
    int BlockRequests(uint16_t number);
    // Commands received, with their parameter word.
    std::vector<std::pair<TAnweisung, uint16_t>> Commands();
    bool HighRate();

private:
    QByteArray Konfig(TFakeBox &box, const TSegment &request);
    QByteArray KalibReply(TFakeBox &box, const TSegment &request);
    QByteArray Status(TFakeBox &box);
    QByteArray Continue(TFakeBox &box);
    QByteArray Auftrag(TFakeBox &box, const TSegment &request);
    QByteArray Block(TFakeBox &box, const TSegment &request);
    QByteArray StreamFrame(TFakeBox &box);
    int16_t SampleAt(int position) const;
    QByteArray BlockFrame(TFakeBox &box, uint16_t number, int count, bool valid);

    std::mutex m_lock;
    TFakeBox &m_box;
    std::map<uint8_t, QByteArray> m_params;
    std::vector<uint8_t> m_writes;
    std::set<uint8_t> m_refused;
    QByteArray m_kalib;
    TStatusOT3 m_status;
    bool m_buttonShort = false;
    bool m_buttonLong = false;
    TStreamScript m_script;
    bool m_streaming = false;
    int m_frame = 0;
    int m_generation = 0; // a new start ends the frames of the stream before it
    std::map<uint16_t, int> m_blockRequests;
    std::vector<std::pair<TAnweisung, uint16_t>> m_commands;
    bool m_highRate = false;
    bool m_silent = false;
};
