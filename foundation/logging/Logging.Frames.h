#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The link between a log writer and a log viewer: discovery datagrams and the frames of one TCP
// connection.
//
// Discovery (UDP): the writer sends a probe "LOG-PROBE", group, manager text (lines joined by LF) to the
// discovery port; a viewer of the same group answers "LOG-VIEWER", group, its TCP port, its profile.
//
// Frames (TCP): kind (1 byte), name (1 length byte, UTF-8), payload (4 bytes little-endian length, at
// most MaxPayload bytes). After the connection is made both sides send a hello frame (name: manager
// text, payload: profile text); then named resources follow as stream or text frames. A frame of another
// kind or with a longer payload ends the connection.
//
// A viewer on another machine proves the shared key first (Logging.Handshake.h): the writer sends a
// challenge frame (name "Log-Auth", payload: the writer's nonce) and nothing else, not even its hello;
// the viewer answers its hello with a proof frame (name "Log-Auth", payload: the viewer's nonce, then
// the viewer's proof); the writer, when the proof holds, sends its hello and its own proof frame
// (payload: the writer's proof). Only then do records flow and commands count. Any other frame before
// that, a proof that does not hold, or a handshake that is not done within the writer's limit ends the
// connection.

enum TLogFrameKind : std::uint8_t
{
    fkHello = 1,
    fkStream = 2,
    fkText = 3,
    fkChallenge = 4,
    fkProof = 5
};

struct TLogFrame
{
    TLogFrameKind Kind = fkHello;
    QString Name;
    QByteArray Data;
};

inline constexpr std::uint32_t LogFrameMaxPayload = 1u << 20;
inline constexpr char LogProbeWord[] = "LOG-PROBE";
inline constexpr char LogViewerWord[] = "LOG-VIEWER";
// The group of every log manager, and the resource names.
inline constexpr char LogGroup[] = "Logging";
inline constexpr char LogItemResource[] = "Log-Item";
inline constexpr char LogCommandResource[] = "Log-Cmd";
// The answer to a command the writer could not take: the German error text.
inline constexpr char LogErrorResource[] = "Log-Error";
// The name of the challenge and proof frames.
inline constexpr char LogAuthName[] = "Log-Auth";

QByteArray EncodeLogFrame(const TLogFrame &frame);

// Collects the bytes of a connection and cuts them into frames.
class TLogFrameReader
{
public:
    void Feed(const QByteArray &bytes) { FBuffer += bytes; }
    // The next complete frame, none while it is incomplete; raises ERangeError for a frame that
    // breaks the rules above.
    std::optional<TLogFrame> Next();

private:
    QByteArray FBuffer;
};

// A viewer's answer to a probe.
struct TLogViewerAnswer
{
    quint16 Port = 0;
    QString Profile;
};

QByteArray LogProbe(const QString &managerText);
QByteArray LogViewerAnswer(quint16 tcpPort, const QString &profile);
// The manager text of a probe of this group; none for any other datagram.
std::optional<QString> ReadLogProbe(const QByteArray &datagram);
// The answer of a viewer of this group; none for any other datagram.
std::optional<TLogViewerAnswer> ReadLogViewerAnswer(const QByteArray &datagram);
