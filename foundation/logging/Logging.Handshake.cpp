/*
 * Draws the nonces of a log link and makes and checks the keyed proofs; the check computes the
 * expected proof with the function that makes it, so both sides hash the same bytes.
 */
#include "foundation/logging/Logging.Handshake.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

QByteArray NewLogNonce()
{
    QByteArray nonce(LogNonceSize, Qt::Uninitialized);
    // Filled as 8 words of 4 bytes; a LogNonceSize that is no multiple of 4 would leave the last
    // bytes uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()),
                                          LogNonceSize / qsizetype(sizeof(quint32)));
    return nonce;
}

QByteArray LogProof(const QByteArray &key, TLogLinkSide side, const QByteArray &writerNonce,
                    const QByteArray &viewerNonce)
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, key);
    code.addData(side == TLogLinkSide::Writer ? QByteArrayLiteral("Log-Writer")
                                              : QByteArrayLiteral("Log-Viewer"));
    // The writer's nonce goes first whichever side proves.
    code.addData(writerNonce);
    code.addData(viewerNonce);
    return code.result();
}

bool LogProofHolds(const QByteArray &key, TLogLinkSide side, const QByteArray &writerNonce,
                   const QByteArray &viewerNonce, const QByteArray &received)
{
    const QByteArray expected = LogProof(key, side, writerNonce, viewerNonce);
    // Also keeps the loop within received.
    if (received.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ received[i]);
    return difference == 0;
}
