#pragma once

#include "box/protocol/Sensor.Intern.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// A scripted stand-in for a measuring box, for tests of everything that talks to a box.
//
// The fake box speaks the wire protocol: it reads request frames (start AA, stuffing, checksum, end
// 55), answers each one with a reply frame whose letter is 0x60 + job and whose sequence number is
// the previous reply's plus one, and can send frames of its own (a measurement stream) at any time.
// What it answers is scripted:
//
//   - Expect(...) queues one step: the next request must be of that job (jobNull: any job) and is
//     answered by the step's reply (data, raw bytes, or nothing), optionally after a delay.
//   - Standing(job, data) answers every request of a job for which no step is queued;
//     StandingWith(job, maker) does the same with a reply built for each request (a box that keeps
//     state, such as its parameter memory).
//   - A request that neither a step nor a standing answer covers gets no reply and is counted in
//     Unexpected().
//   - SendLater(delay, maker) sends what maker builds once delay has passed; frames built inside get
//     their sequence number at that moment, so a measurement stream and late replies interleave with
//     the other replies as a box would number them.
//
// The line runs at the low or the high baud rate (low at first). The box hears either until it is
// given a rate of its own (SetBoxHighRate); from then on, while box and line differ, the box reads
// noise instead of requests and what it sends is lost: a request gets no answer. Output keeps the rate
// at which the box sent it, so a reply sent just before the box changes its rate still arrives.
//
// Two ways to connect it:
//   - In-process as a device: the code under test calls Write (request bytes), Read (up to 100
//     bytes of what the box sent, 0 when nothing is there yet; returns at once) and Purge, or goes
//     through TFakeBoxDevice (FakeBoxDevice.h), a transport device for a box slot.
//   - As a serial peer through a real pseudo-terminal pair: TFakeBoxPty (FakeBoxPty.h) serves the
//     master side on a thread and gives the slave's path to open like a serial port.
//
// Every member may be called from any thread; one mutex guards the state.
class TFakeBox
{
public:
    // Builds the reply to one request; the box's frame helpers may be used inside.
    using TReplyMaker = std::function<QByteArray(TFakeBox &box, const TSegment &request)>;

    TFakeBox();

    // ---- Script ----------------------------------------------------------------------------------
    // The next request must be of this job; it is answered with a reply frame carrying data.
    void Expect(TJob job, const QByteArray &data, std::chrono::milliseconds delay = {});
    // The next request must be of this job; it is answered with exactly these bytes on the wire
    // (broken frames, garbage, several frames).
    void ExpectRaw(TJob job, const QByteArray &wire, std::chrono::milliseconds delay = {});
    // The next request must be of this job and gets no answer.
    void ExpectSilence(TJob job);
    // The next request must be of this job; maker builds the bytes to send.
    void ExpectWith(TJob job, TReplyMaker maker, std::chrono::milliseconds delay = {});
    // Answers every request of job with data while no step is queued for it.
    void Standing(TJob job, const QByteArray &data);
    // Answers every request of job with the bytes maker builds while no step is queued for it. The
    // maker runs on the thread that delivers the request, under the box's mutex.
    void StandingWith(TJob job, TReplyMaker maker);
    // Stops answering job by itself (a box that falls silent).
    void RemoveStanding(TJob job);
    // Sends bytes at once, unasked (e.g. stream frames built with Frame()).
    void Send(const QByteArray &wire);
    // Builds bytes with maker once delay has passed and sends them.
    using TLaterMaker = std::function<QByteArray(TFakeBox &box)>;
    void SendLater(std::chrono::milliseconds delay, TLaterMaker maker);

    // ---- Baud rates ------------------------------------------------------------------------------
    void SetBoxHighRate(bool high);
    // Set by the program's side: the in-process device or the pseudo-terminal's line settings.
    void SetLineHighRate(bool high);
    bool LineHighRate();

    // ---- Frames ----------------------------------------------------------------------------------
    // A reply frame for job with the next sequence number (which this call uses up). With openLength
    // the frame announces the open length FFFF.
    QByteArray Frame(TJob job, const QByteArray &data, bool openLength = false);
    // Makes the box skip one sequence number (a lost reply).
    void SkipNumber();
    void SetNextNumber(uint8_t number);

    // ---- Device side (in-process use) --------------------------------------------------------------
    void Write(const uint8_t *data, int size);
    // Copies up to max bytes that are due into data; 0 when nothing has been sent (yet).
    int Read(uint8_t *data, int max);
    // Discards what is due to be read; returns the count.
    int Purge();
    // Milliseconds until the next delayed output is due, or -1 when none waits.
    int NextDueInMs();

    // ---- Observations ----------------------------------------------------------------------------
    std::vector<TSegment> Requests();
    // The requests of one job, in order.
    std::vector<TSegment> Requests(TJob job);
    int Unexpected();
    // Request frames that could not be read (bad stuffing, checksum or length).
    int BadFrames();
    // Steps not yet used.
    int Pending();

private:
    struct TStep
    {
        TJob Job;
        TReplyMaker Maker;
        std::chrono::milliseconds Delay;
    };
    struct TOutput
    {
        std::chrono::steady_clock::time_point Due;
        QByteArray Bytes;
        std::optional<bool> HighRate;
    };

    QByteArray FrameLocked(TJob job, const QByteArray &data, bool openLength);
    void Queue(const QByteArray &bytes, std::chrono::milliseconds delay);
    // Sends what the later makers that are due now build, in the order they fall due.
    void RunDueMakers();
    bool Hears(const std::optional<bool> &rate) const { return !rate || *rate == m_lineHigh; }
    void ScanRequests();
    void Answer(const TSegment &request);

    std::recursive_mutex m_mutex;
    QByteArray m_input;
    std::deque<TOutput> m_output;
    std::deque<TStep> m_steps;
    std::map<TJob, TReplyMaker> m_standing;
    std::multimap<std::chrono::steady_clock::time_point, TLaterMaker> m_later;
    std::optional<bool> m_boxHigh;
    bool m_lineHigh = false;
    std::vector<TSegment> m_requests;
    uint8_t m_nextNumber = 0;
    int m_unexpected = 0;
    int m_badFrames = 0;
};
