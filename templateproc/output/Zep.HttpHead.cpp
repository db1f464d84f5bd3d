#include "templateproc/output/Zep.HttpHead.h"

#include <QList>
#include <QUrl>

THttpHead ReadHttpHead(const QByteArray &received)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    // Measured by where the head ends with its blank line, not by how much came at once: a head cut into
    // pieces and the same head in one piece get the same answer.
    if (end < 0)
        return {received.size() >= LargestHttpHead ? THttpHead::hsBadRequest : THttpHead::hsIncomplete, {}};
    if (end + 4 > LargestHttpHead)
        return {THttpHead::hsBadRequest, {}};
    const QList<QByteArray> words = received.left(end).split('\n').value(0).trimmed().split(' ');
    if (words.size() != 3 || !words[2].startsWith("HTTP/"))
        return {THttpHead::hsBadRequest, {}};
    if (words[0] != "GET")
        return {THttpHead::hsNotAllowed, {}};
    const QByteArray &target = words[1];
    const qsizetype query = target.indexOf('?');
    return {THttpHead::hsGet, QUrl::fromPercentEncoding(query < 0 ? target : target.left(query))};
}
