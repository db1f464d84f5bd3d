#include "templateproc/output/Zep.HttpHead.h"

#include <gtest/gtest.h>

namespace {

const char *StateName(THttpHead::TState state)
{
    switch (state) {
    case THttpHead::hsIncomplete:
        return "incomplete";
    case THttpHead::hsBadRequest:
        return "400";
    case THttpHead::hsNotAllowed:
        return "405";
    case THttpHead::hsGet:
        return "GET";
    }
    return "?";
}

// A request line for a path padded so that the head, with its blank line, is size bytes long.
QByteArray HeadOfSize(qsizetype size)
{
    const QByteArray line = "GET /seite HTTP/1.1\r\nX-Pad: ";
    return line + QByteArray(size - line.size() - 4, 'x') + "\r\n\r\n";
}

} // namespace

// The server answers by the state and serves the request by its method, target and host: those of the first
// request, as sent.
TEST(HttpHead, TheRequestLineDecidesTheAnswerAndGivesMethodTargetAndHost)
{
    const struct
    {
        QByteArray received;
        THttpHead::TState state;
        QByteArray method, target, host;
    } cases[] = {
        {"GET /bild.png HTTP/1.1\r\nHost: localhost\r\n\r\n", THttpHead::hsGet, "GET", "/bild.png",
         "localhost"},
        {"GET /Pr%C3%BCfung%20A.htm?x=%2F&y HTTP/1.0\r\n\r\n", THttpHead::hsGet, "GET",
         "/Pr%C3%BCfung%20A.htm?x=%2F&y", ""},
        {"GET /a HTTP/1.1\r\nX-Host: b\r\nhOsT:  127.0.0.1:8080 \r\n\r\n", THttpHead::hsGet, "GET", "/a",
         "127.0.0.1:8080"},
        {"GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\nHost: b\r\n\r\n", THttpHead::hsGet, "GET", "/a", ""},
        {"GET /a HTTP/1.1\r\nHost: local", THttpHead::hsIncomplete, "", "", ""},
        {"", THttpHead::hsIncomplete, "", "", ""},
        {"POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", THttpHead::hsNotAllowed, "POST", "/a", ""},
        {"get /a HTTP/1.1\r\nHost: h\r\n\r\n", THttpHead::hsNotAllowed, "get", "/a", "h"},
        {"GET /a\r\n\r\n", THttpHead::hsBadRequest, "", "", ""},
        {"GET /a b HTTP/1.1\r\n\r\n", THttpHead::hsBadRequest, "", "", ""},
        {"GET /a FTP/1.1\r\nHost: h\r\n\r\n", THttpHead::hsBadRequest, "", "", ""},
        {"\r\n\r\nGET /a HTTP/1.1\r\n\r\n", THttpHead::hsBadRequest, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.received.toStdString());
        const THttpHead head = ReadHttpHead(c.received);
        EXPECT_STREQ(StateName(head.State), StateName(c.state));
        EXPECT_EQ(head.Method, c.method);
        EXPECT_EQ(head.Target, c.target);
        EXPECT_EQ(head.Host, c.host);
    }
}

// The server hands ReadHttpHead what came so far after each piece: a head must get the same answer
// whether it came at once or cut anywhere, also where it ends about the largest head.
TEST(HttpHead, AHeadGetsTheSameAnswerWholeAndInPiecesAtTheLargestSize)
{
    for (const qsizetype size :
         {LargestHttpHead - 1, LargestHttpHead, LargestHttpHead + 1, LargestHttpHead + 3}) {
        const QByteArray head = HeadOfSize(size);
        const THttpHead::TState whole = ReadHttpHead(head + "GET /b HTTP/1.1\r\n\r\n").State;
        EXPECT_STREQ(StateName(whole),
                     StateName(size <= LargestHttpHead ? THttpHead::hsGet : THttpHead::hsBadRequest))
            << size;
        for (const qsizetype cut : {qsizetype(1), size - 3, size - 2, size - 1, LargestHttpHead}) {
            THttpHead::TState pieces = ReadHttpHead(head.left(cut)).State;
            if (pieces == THttpHead::hsIncomplete)
                pieces = ReadHttpHead(head).State;
            EXPECT_STREQ(StateName(pieces), StateName(whole)) << size << " cut at " << cut;
        }
    }
    EXPECT_EQ(ReadHttpHead(QByteArray(LargestHttpHead - 1, 'x')).State, THttpHead::hsIncomplete);
    EXPECT_EQ(ReadHttpHead(QByteArray(LargestHttpHead, 'x')).State, THttpHead::hsBadRequest);
}
