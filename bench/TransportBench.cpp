// One box job over a pseudo-terminal with the scripted fake box on the other end, beside the time the
// same frames take on the serial line at the rate it runs at (8 data bits, even parity, one stop bit: 11
// bits per byte): the conversation's low rate of 38400 baud, or the high rate of 115200 that an upload
// switches to. In the first two the fake box answers at once, so the real time of a job is what the host
// adds to the line; the upload of a box's memory runs with the pseudo-terminal at the line's pace, so its
// real time is what the user waits for beside the line time (goal: x_wire at most 1.2). Counters per
// job: "real_us" its real time, "host_us" the CPU time of the conversation's thread, "wire_us" the line
// time of request and reply, "x_wire" real_us / wire_us and "host_pct" host_us as a percentage of
// wire_us.
#include "AnchorTiming.h"
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
constexpr double BitsPerByte = 11.0;

double WireMicroseconds(int bytes, int baudRate)
{
    return bytes * BitsPerByte / baudRate * 1e6;
}

// Request and reply of one job, as stuffed wire bytes.
int FrameBytes(TJob job, int requestData, const QByteArray &reply)
{
    const QByteArray request(requestData, 0x11);
    return static_cast<int>(PackFrame(0, RequestLetter(job), static_cast<uint16_t>(requestData),
                                      reinterpret_cast<const uint8_t *>(request.constData()), requestData)
                                .size() +
                            PackFrame(0, ReplyLetter(job), static_cast<uint16_t>(reply.size()),
                                      reinterpret_cast<const uint8_t *>(reply.constData()),
                                      static_cast<int>(reply.size()))
                                .size());
}

void RunJobs(benchmark::State &state, TJob job, TOp op, const QByteArray &reply, bool isLong,
             TFakeBoxPty::TPace pace = TFakeBoxPty::TPace::AtOnce)
{
    TFakeBox box;
    TFakeBoxPty line(box, pace);
    // The serial device with a reply budget of a second: on a busy machine the fake box's thread may
    // be held up longer than a real box's 50 ms, and the jobs follow each other without a pause.
    TFakeBoxPtyDevice device(line);
    SlotDevice[snMain] = &device;
    TSensorComm comm(snMain, true, nullptr);
    comm.Open();
    // At the line's pace the box and the line go to the high rate, as an upload does.
    const bool high = pace == TFakeBoxPty::TPace::WireSpeed;
    if (high) {
        box.SetBoxHighRate(true);
        device.SwitchBaudrate(true);
    }
    box.Standing(job, reply);
    TSegment segment;
    QByteArray data;
    // The clocks are read around all jobs at once: reading the thread's CPU time is a system call,
    // which on a virtual machine costs about as much as one of the job's own.
    const double cpu = ThreadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        segment.Dat[1] = 1;
        if (isLong)
            comm.LongInputConv(segment, job, data, {}, {}, -1);
        else
            comm.Conversation(segment, job, op, -1);
    }
    const double real =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double host = ThreadCpuMicroseconds() - cpu;
    SlotDevice[snMain] = nullptr;
    // Both jobs send three data bytes by default.
    const double wire =
        WireMicroseconds(FrameBytes(job, 3, reply), (high ? HighSpeedParam : LowSpeedParam).BaudRate);
    const auto jobs = static_cast<double>(state.iterations());
    state.counters["real_us"] = real / jobs;
    state.counters["host_us"] = host / jobs;
    state.counters["wire_us"] = wire;
    state.counters["x_wire"] = real / jobs / wire;
    state.counters["host_pct"] = 100.0 * host / jobs / wire;
    // 1 when the line ran at the high rate (the wire time's rate follows the same choice).
    state.counters["line_high"] = box.LineHighRate() ? 1 : 0;
}

void ConfigurationRead(benchmark::State &state)
{
    const QByteArray reply("\x01\x01\x00\x2A\x00\x00\x00", 7);
    RunJobs(state, jobKonfig, opLesen, reply, false);
}
BENCHMARK(ConfigurationRead)->UseRealTime();

// The reply of a compressed curve: the codec byte and a thousand bytes of codes.
QByteArray CurveReply()
{
    QByteArray reply(1, 3);
    for (int i = 0; i < 1000; ++i)
        reply.append(static_cast<char>(i * 13));
    return reply;
}

void CompressedCurve(benchmark::State &state)
{
    RunJobs(state, jobKomprim, opKeine, CurveReply(), true);
}
BENCHMARK(CompressedCurve)->UseRealTime();

// A box's memory of ten compressed curves, uploaded one long job after the other, the line at its pace.
void UploadAtWireSpeed(benchmark::State &state)
{
    RunJobs(state, jobKomprim, opKeine, CurveReply(), true, TFakeBoxPty::TPace::WireSpeed);
}
BENCHMARK(UploadAtWireSpeed)->UseRealTime()->Iterations(10);
} // namespace
