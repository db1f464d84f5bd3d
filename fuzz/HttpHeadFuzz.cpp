// The local HTTP server reads the heads of requests that any program on this machine sends. Any bytes,
// cut into pieces as a socket may deliver them, must get an answer or a wait, never a crash, a leak or
// undefined behaviour; what the server goes by (the state, and the method, target and host it serves the
// request by) must not depend on where the bytes were cut, and the bytes after the first head (a
// pipelined request) must not change it.
#include "templateproc/output/Zep.HttpHead.h"

#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool Same(const THttpHead &a, const THttpHead &b)
{
    return a.State == b.State && a.Method == b.Method && a.Target == b.Target && a.Host == b.Host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte gives the length of the pieces; the rest is what the client sends.
    if (size < 1 || size > std::size_t(4 * LargestHttpHead))
        return 0;
    const qsizetype piece = 1 + data[0] % 97;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const THttpHead whole = ReadHttpHead(stream);
    Check(whole.State != THttpHead::hsIncomplete || stream.size() < LargestHttpHead);
    // Only a request line gives something to serve by, and only GET is served.
    const bool requestLine = whole.State == THttpHead::hsGet || whole.State == THttpHead::hsNotAllowed;
    Check(requestLine || (whole.Method.isEmpty() && whole.Target.isEmpty() && whole.Host.isEmpty()));
    Check(!requestLine || (whole.State == THttpHead::hsGet) == (whole.Method == "GET"));

    // As the server reads: what came so far after each piece, until the head is complete.
    QByteArray received;
    THttpHead pieces;
    for (qsizetype at = 0; at < stream.size() && pieces.State == THttpHead::hsIncomplete; at += piece) {
        received += stream.mid(at, piece);
        pieces = ReadHttpHead(received);
    }
    Check(Same(pieces, whole));

    // A complete head answers the same with anything sent after it.
    if (whole.State != THttpHead::hsIncomplete)
        Check(Same(ReadHttpHead(stream + "GET /weiter HTTP/1.1\r\n\r\n"), whole));
    return 0;
}
