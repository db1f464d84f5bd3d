// The frames of a log link come from a peer on the network, which may be anyone until it has proved
// the key. Any bytes are cut into frames twice, as one piece and in pieces of the length that the first
// byte chooses: both runs must give the same frames and end the same way (incomplete, or the range
// error of a frame that breaks the rules), and every frame must read back from what the frame writer
// makes of it.
// The same bytes as a discovery datagram must read as a probe, an answer or nothing.
#include "foundation/base/Exceptions.h"
#include "foundation/logging/Logging.Frames.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct TRun
{
    std::vector<TLogFrame> Frames;
    bool Refused = false;
};

TRun Run(const QByteArray &bytes, qsizetype piece)
{
    TRun run;
    TLogFrameReader reader;
    try {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            reader.Feed(bytes.mid(at, piece));
            while (std::optional<TLogFrame> frame = reader.Next())
                run.Frames.push_back(std::move(*frame));
        }
    } catch (const ERangeError &) {
        run.Refused = true;
    }
    return run;
}

bool Same(const TLogFrame &a, const TLogFrame &b)
{
    return a.Kind == b.Kind && a.Name == b.Name && a.Data == b.Data;
}

// What the frame writer makes of a frame reads back as the same frame, using every byte. A name that is
// no UTF-8 reads with replacement characters, which may make it too long to be written again.
void CheckRewritten(const TLogFrame &frame)
{
    if (frame.Name.toUtf8().size() > 255)
        return;
    TLogFrameReader reader;
    reader.Feed(EncodeLogFrame(frame));
    const std::optional<TLogFrame> again = reader.Next();
    Check(again && Same(*again, frame) && !reader.Next());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TRun whole = Run(bytes, std::max<qsizetype>(bytes.size(), 1));
    const TRun pieces = Run(bytes, size > 0 ? data[0] % 16 + 1 : 1);
    Check(whole.Refused == pieces.Refused && whole.Frames.size() == pieces.Frames.size());
    for (std::size_t i = 0; i < whole.Frames.size(); ++i)
        Check(Same(whole.Frames[i], pieces.Frames[i]));
    for (const TLogFrame &frame : whole.Frames) {
        Check(frame.Data.size() <= qsizetype(LogFrameMaxPayload));
        CheckRewritten(frame);
    }

    if (const std::optional<QString> probe = ReadLogProbe(bytes))
        Check(ReadLogProbe(LogProbe(*probe)) == probe);
    if (const std::optional<TLogViewerAnswer> answer = ReadLogViewerAnswer(bytes)) {
        const std::optional<TLogViewerAnswer> again =
            ReadLogViewerAnswer(LogViewerAnswer(answer->Port, answer->Profile));
        Check(again && again->Port == answer->Port && again->Profile == answer->Profile);
    }
    return 0;
}
