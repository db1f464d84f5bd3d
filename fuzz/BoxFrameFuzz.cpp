// Feeds arbitrary bytes to the frame decoder twice, as one piece and in pieces of the length that the
// first byte chooses, and traps when the two runs differ in any event, record or fault, when a sound
// frame is not what the frame writer makes of its record, or when a bound is broken.
#include "box/protocol/Sensor.Decoder.h"
#include "box/protocol/Sensor.Packer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using TEvent = TFrameDecoder::TEvent;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Append(std::vector<uint8_t> &trace, const uint8_t *bytes, std::size_t size)
{
    trace.insert(trace.end(), bytes, bytes + size);
}

void AppendInt(std::vector<uint8_t> &trace, int value)
{
    Append(trace, reinterpret_cast<const uint8_t *>(&value), sizeof value);
}

// A sound plain frame, written again by the frame writer, decodes to the same record.
void CheckRepacked(const TFrameDecoder &decoder)
{
    const TSegment &s = decoder.Segment();
    const QByteArray wire = PackFrame(s.Num, s.Job, s.Len, s.Dat.data(), s.Len);
    TFrameDecoder again;
    const auto *bytes = reinterpret_cast<const uint8_t *>(wire.constData());
    int used = 0;
    TEvent event = TEvent::NeedMore;
    while (used < wire.size() && event != TEvent::Segment) {
        const TFrameDecoder::TStep step = again.Decode(bytes + used, static_cast<int>(wire.size()) - used);
        used += step.Used;
        event = step.Event;
    }
    Check(event == TEvent::Segment && !again.Fault() && used == wire.size());
    Check(again.Stored() == decoder.Stored() &&
          std::equal(s.Dat.begin(), s.Dat.begin() + s.Len, again.Segment().Dat.begin()));
}

// Runs the decoder over data in pieces of cut bytes and returns everything it reported.
std::vector<uint8_t> Run(const uint8_t *data, int size, int cut, bool longReplies)
{
    TFrameDecoder decoder;
    int frame = 0;
    // Long replies take the head that a job of the rotation would have.
    const auto nextLong = [&] {
        TSegment request;
        request.Dat[0] = static_cast<uint8_t>(frame % 9);
        decoder.RestartLong(ReplyMinLength(static_cast<TJob>(frame % 24), request.Dat.data()));
        ++frame;
    };
    if (longReplies)
        nextLong();

    std::vector<uint8_t> trace;
    for (int from = 0; from < size;) {
        const int to = std::min(size, from + cut);
        while (from < to) {
            const TFrameDecoder::TStep step = decoder.Decode(data + from, to - from);
            Check(step.Used > 0 && step.Used <= to - from);
            Check(step.Event != TEvent::NeedMore || from + step.Used == to);
            from += step.Used;
            if (step.Event == TEvent::NeedMore)
                continue;

            const TSegment &s = decoder.Segment();
            const TFrameFault &fault = decoder.Fault();
            Check(decoder.Stored() <= static_cast<int>(kDatensatzSize));
            Check(decoder.Rest().size() <= std::max(decoder.RestLimit(), 0));
            AppendInt(trace, from);
            trace.push_back(static_cast<uint8_t>(step.Event));
            trace.push_back(static_cast<uint8_t>(fault.Error));
            trace.push_back(static_cast<uint8_t>(fault.Prot));
            trace.push_back(static_cast<uint8_t>(fault.Job));
            trace.push_back(s.Num);
            trace.push_back(static_cast<uint8_t>(s.Job));
            AppendInt(trace, s.Len);
            AppendInt(trace, decoder.Stored());
            Append(trace, s.Dat.data(), static_cast<std::size_t>(decoder.Stored()));
            if (step.Event == TEvent::Rest)
                Append(trace, reinterpret_cast<const uint8_t *>(decoder.Rest().constData()),
                       static_cast<std::size_t>(decoder.Rest().size()));

            const bool plainSound = step.Event == TEvent::Segment && !fault && !longReplies;
            if (plainSound)
                CheckRepacked(decoder);
            // A frame is done unless a long reply's rest follows; the skipping after bytes outside a
            // frame goes on.
            const bool restFollows = step.Event == TEvent::Segment && !fault && longReplies;
            const bool done = step.Event == TEvent::Rest || (step.Event == TEvent::Segment && !restFollows) ||
                              (step.Event == TEvent::Broken && fault.Prot != errFrameData);
            if (done && longReplies)
                nextLong();
        }
    }
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 1 << 20)
        return 0;
    // The first byte chooses the piece length and whether the frames are long replies; the rest is
    // the line.
    const int cut = 1 + data[0] % kPageSize;
    const bool longReplies = data[0] & 0x80;
    const int length = static_cast<int>(size) - 1;
    Check(Run(data + 1, length, cut, longReplies) == Run(data + 1, length, length, longReplies));
    return 0;
}
