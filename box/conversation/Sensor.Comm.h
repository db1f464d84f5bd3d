#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Packer.h"
#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Monitor.h"

#include <QByteArray>

#include <functional>
#include <memory>

class ESensor;
class TDevice;

// The conversation with the box in one slot: numbers the requests, sends a request and checks its
// reply, repeats a failed exchange at most twice once the box has answered, reads long replies page
// by page, and keeps the slot's connection state. The transport is the device the device manager
// gives the slot (SlotDevice), looked up anew for every use; the conversation never owns it.
//
// Threads: the slot's ticker, the box windows' tasks and command threads, rarely the main thread.
// Conversation and LongInputConv hold the conversation's monitor for their whole duration; Open,
// Close, Ticker and SwitchBaudrate take no lock: the sensor service calls them only while it holds
// the slot.

enum TConnected : uint8_t
{
    cOffline, // nothing is known of the box; sequence numbers start again at 0
    cReady,   // the port is open; the next ticker step connects
    cRespond, // the box answers; failed exchanges may be repeated
    cOnline   // the version is known and fits; each reply must carry the next sequence number
};

using TCallback = std::function<void()>;
// Called once a long reply's head has been read and found valid.
using TOnSegment = std::function<void()>;

class TSensorComm
{
public:
    // symbols: the firmware symbols that name configuration parameters in the traffic log (the sensor
    // service hands on what the program gave it); nullptr: they show by number.
    TSensorComm(TSensorNum sn, bool noThreadError, ISymbolLookup *symbols);
    ~TSensorComm();
    TSensorComm(const TSensorComm &) = delete;
    TSensorComm &operator=(const TSensorComm &) = delete;

    // Opens the slot's device when needed and makes the slot ready.
    void Open();
    void Close();
    // One connection and tracking step of the slot's ticker thread.
    void Ticker();
    // One request with its reply; len -1 takes the job's default request length. With an operation
    // other than opKeine, the operation is the first data byte and its echo is checked.
    void Conversation(TSegment &segment, TJob job, TOp op, int len);
    void Conversation(TSegment &segment, TJob job, int len);
    // A request whose reply is a head (left in the record) and a long byte array.
    void LongInputConv(TSegment &segment, TJob job, QByteArray &data, const TOnSegment &onSegment,
                       const TOnLongStep &onStep, int len);
    void RequestVersion();
    void GoOffline();
    void SwitchBaudrate(bool high);
    bool DeviceHasFeature(TDeviceFeature value) const;
    // Completes the version of a simulated or incomplete box.
    void FillTestIDs();

    TBoxVersion Version;

    TBoxType SensorType() const { return FSensorType; }
    void SetSensorType(TBoxType value) { FSensorType = value; }
    bool InStream() const { return FInStream; }
    void SetInStream(bool value) { FInStream = value; }
    bool Online() const { return FConnected == cOnline; }
    TConnected Connected() const { return FConnected; }
    QString DeviceIdent() const;
    bool IsOpen() const;
    int TickerCount() const { return FTickerCount; }
    int ConvCount() const { return FConvCount; }

    TCallback OnValidate;
    TCallback OnOnline;
    TCallback OnOffline;
    TCallback OnTracking;
    TCallback OnConnect;
    TCallback OnConversation;

private:
    TDevice *Device() const;
    void ThreadCheck() const;
    void Send(TSegment &segment, TJob job, int len);
    uint32_t ReplyTime(TJob job, const TSegment &segment) const;
    int CheckReply(TSegment &segment, TJob expected, bool isLong);
    void CheckEcho(const TSegment &segment, TJob job, TOp op) const;
    // Decides after a failed exchange whether to repeat it and cleans up the line.
    bool ErrorStep(ESensor &error);
    void Drain();
    void Flush();
    void Reset(bool ignoreNumber);
    void Connect();
    void GoOnline();
    void Track();
    bool FamilyMatches() const;
    void Disturb(TPage &page, int count);
    void Write(const TPage &page, int size);
    int Read(TPage &page);
    int Clean();

    TSensorNum FSn;
    TConnected FConnected = cOffline;
    bool FHighBaud = false;
    bool FNoThreadError;
    TBoxType FSensorType = btNone;
    int FTryOpen = 0;
    int FTryConnect = 0;
    int FConvCount = 0;
    uint8_t FTransNr = 0;
    uint8_t FRecvNr = 0;
    bool FIgnRecvNr = true;
    int FTryNumb = 0;
    TRequSegm FTrySegm;
    bool FInStream = false;
    std::unique_ptr<TPacker> FPacker;
    std::unique_ptr<TUnpacker> FUnpacker;
    int FTickerCount = 0;
    int FSimErrCount = 0;
    int FSimDirtyCount = 0;
    TMonitor FLock{QStringLiteral("Communication")};
};
