// Host-side cost of one box job over a pseudo-terminal with the scripted fake box on the other end,
// beside the time the same frames take on the serial line at 115200 baud (8 data bits, even parity,
// one stop bit: 11 bits per byte). "host_us" is the CPU time of the conversation's thread per job,
// "wire_us" the line time of request and reply, "ratio" host_us / wire_us; the host side should stay
// well under 5 % of the wire time.
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/transport/Sensor.ComPort.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {
constexpr double BitsPerByte = 11.0;
constexpr double BaudRate = 115200.0;

double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double WireMicroseconds(int bytes)
{
    return bytes * BitsPerByte / BaudRate * 1e6;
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

void RunJobs(benchmark::State &state, TJob job, TOp op, const QByteArray &reply, bool isLong)
{
    TFakeBox box;
    TFakeBoxPty line(box);
    TComDevice device(TComPort{line.SlavePath(), {}, btNone, false, 0, {}});
    SlotDevice[snMain] = &device;
    TSensorComm comm(snMain, true);
    comm.Open();
    box.Standing(job, reply);
    TSegment segment;
    QByteArray data;
    double host = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMicroseconds();
        segment.Dat[1] = 1;
        if (isLong)
            comm.LongInputConv(segment, job, data, {}, {}, -1);
        else
            comm.Conversation(segment, job, op, -1);
        host += ThreadCpuMicroseconds() - start;
    }
    SlotDevice[snMain] = nullptr;
    // Both jobs send three data bytes by default.
    const double wire = WireMicroseconds(FrameBytes(job, 3, reply));
    const double perJob = host / static_cast<double>(state.iterations());
    state.counters["host_us"] = perJob;
    state.counters["wire_us"] = wire;
    state.counters["ratio"] = perJob / wire;
}

void ConfigurationRead(benchmark::State &state)
{
    const QByteArray reply("\x01\x01\x00\x2A\x00\x00\x00", 7);
    RunJobs(state, jobKonfig, opLesen, reply, false);
}
BENCHMARK(ConfigurationRead)->UseRealTime();

void CompressedCurve(benchmark::State &state)
{
    QByteArray reply(1, 3);
    for (int i = 0; i < 1000; ++i)
        reply.append(static_cast<char>(i * 13));
    RunJobs(state, jobKomprim, opKeine, reply, true);
}
BENCHMARK(CompressedCurve)->UseRealTime();
} // namespace
