#pragma once

#include <QByteArray>

// The proof of the shared key on a log link to a viewer on another machine (see Logging.Frames.h for
// where it goes on the wire). Each side draws a fresh nonce; each proves the key with an HMAC-SHA256
// under the key over its own label and both nonces, so that neither proof can be replayed on another
// connection or sent back as the other side's. The key itself never leaves either side.

inline constexpr qsizetype LogNonceSize = 32;
inline constexpr qsizetype LogProofSize = 32;

enum class TLogLinkSide
{
    Writer,
    Viewer
};

// LogNonceSize bytes from the operating system's random source.
QByteArray NewLogNonce();
// What side proves: HMAC-SHA256 under key over "Log-Writer" or "Log-Viewer", the writer's nonce and the
// viewer's nonce.
QByteArray LogProof(const QByteArray &key, TLogLinkSide side, const QByteArray &writerNonce,
                    const QByteArray &viewerNonce);
// Whether received is side's proof; compares in time that does not depend on where they differ.
bool LogProofHolds(const QByteArray &key, TLogLinkSide side, const QByteArray &writerNonce,
                   const QByteArray &viewerNonce, const QByteArray &received);
