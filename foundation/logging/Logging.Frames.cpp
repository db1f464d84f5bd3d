/*
 * Packs and unpacks what a log writer and a viewer send each other: binary frames on the TCP
 * stream, LF-separated lines in the discovery datagrams. Stream bytes arrive in arbitrary pieces,
 * so the reader collects them and Next is to be called until it returns nothing. A frame that
 * breaks the rules raises an error, whereas an unfit datagram just gives no value.
 */
#include "foundation/logging/Logging.Frames.h"

#include "foundation/base/Exceptions.h"

#include <QList>
#include <QtEndian>

namespace {
constexpr qsizetype HeadSize = 2;
constexpr qsizetype LengthSize = 4;
} // namespace

QByteArray EncodeLogFrame(const TLogFrame &frame)
{
    const QByteArray name = frame.Name.toUtf8();
    // The limit counts UTF-8 bytes, because the length has to fit one byte: 128 umlauts take 256
    // bytes and are refused.
    if (name.size() > 255 || std::uint64_t(frame.Data.size()) > LogFrameMaxPayload)
        throw ERangeError();
    QByteArray bytes;
    bytes.reserve(HeadSize + name.size() + LengthSize + frame.Data.size());
    bytes.append(char(frame.Kind));
    bytes.append(char(name.size()));
    bytes.append(name);
    char length[LengthSize];
    qToLittleEndian(std::uint32_t(frame.Data.size()), length);
    bytes.append(length, LengthSize);
    bytes.append(frame.Data);
    return bytes;
}

std::optional<TLogFrame> TLogFrameReader::Next()
{
    if (FBuffer.size() < HeadSize)
        return std::nullopt;
    const auto kind = std::uint8_t(FBuffer[0]);
    // Relies on the kinds being numbered without gaps; a new kind has to move the upper bound.
    if (kind < fkHello || kind > fkProof)
        throw ERangeError();
    // Read as unsigned, since a plain char may be signed and would turn 200 into -56.
    const qsizetype nameSize = std::uint8_t(FBuffer[1]);
    if (FBuffer.size() < HeadSize + nameSize + LengthSize)
        return std::nullopt;
    const std::uint32_t dataSize =
        qFromLittleEndian<std::uint32_t>(FBuffer.constData() + HeadSize + nameSize);
    // Checked before the payload is complete, so an oversized length fails at once instead of
    // being waited for.
    if (dataSize > LogFrameMaxPayload)
        throw ERangeError();
    // A name of 8 bytes and a payload of 100 make 2 + 8 + 4 + 100 = 114 bytes.
    const qsizetype total = HeadSize + nameSize + LengthSize + qsizetype(dataSize);
    if (FBuffer.size() < total)
        return std::nullopt;
    TLogFrame frame;
    frame.Kind = TLogFrameKind(kind);
    frame.Name = QString::fromUtf8(FBuffer.mid(HeadSize, nameSize));
    frame.Data = FBuffer.mid(HeadSize + nameSize + LengthSize, dataSize);
    // Bytes after this frame already belong to the next one and stay.
    FBuffer.remove(0, total);
    return frame;
}

QByteArray LogProbe(const QString &managerText)
{
    return QByteArray(LogProbeWord) + '\n' + LogGroup + '\n' + managerText.toUtf8();
}

QByteArray LogViewerAnswer(quint16 tcpPort, const QString &profile)
{
    return QByteArray(LogViewerWord) + '\n' + LogGroup + '\n' + QByteArray::number(tcpPort) + '\n' +
           profile.toUtf8();
}

std::optional<QString> ReadLogProbe(const QByteArray &datagram)
{
    const QList<QByteArray> lines = datagram.split('\n');
    // The count must match exactly, so a manager text containing LF is not accepted.
    if (lines.size() != 3 || lines[0] != LogProbeWord || lines[1] != LogGroup)
        return std::nullopt;
    return QString::fromUtf8(lines[2]);
}

std::optional<TLogViewerAnswer> ReadLogViewerAnswer(const QByteArray &datagram)
{
    const QList<QByteArray> lines = datagram.split('\n');
    if (lines.size() != 4 || lines[0] != LogViewerWord || lines[1] != LogGroup)
        return std::nullopt;
    bool ok = false;
    // Parsed wider than a port, so that 65536 is refused instead of wrapping to 0.
    const uint port = lines[2].toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return TLogViewerAnswer{quint16(port), QString::fromUtf8(lines[3])};
}
