#include "templateproc/output/Zep.HttpHead.h"

#include <QList>

namespace {

// The value of the header of that name (given in lower case) among the head's lines after the first.
QByteArray HeaderValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == name)
            return lines[i].mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

THttpHead ReadHttpHead(const QByteArray &received)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    // Measured by where the head ends with its blank line, not by how much came at once: a head cut into
    // pieces and the same head in one piece get the same answer.
    if (end < 0)
        return {received.size() >= LargestHttpHead ? THttpHead::hsBadRequest : THttpHead::hsIncomplete,
                {},
                {},
                {}};
    if (end + 4 > LargestHttpHead)
        return {THttpHead::hsBadRequest, {}, {}, {}};
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    if (words.size() != 3 || !words[2].startsWith("HTTP/"))
        return {THttpHead::hsBadRequest, {}, {}, {}};
    const QByteArray &target = words[1];
    const QByteArray host = HeaderValue(lines, "host");
    return {words[0] == "GET" ? THttpHead::hsGet : THttpHead::hsNotAllowed, words[0], target, host};
}
