#pragma once

#include <QByteArray>

// A request head, with the blank line that ends it, longer than this is no request of a browser on this
// machine.
inline constexpr qsizetype LargestHttpHead = 16 * 1024;

// What the local HTTP server makes of the bytes a client sent so far: keep reading, refuse the
// request, refuse its method, or serve the path.
struct THttpHead
{
    enum TState
    {
        hsIncomplete,
        hsBadRequest,
        hsNotAllowed,
        hsGet
    };
    TState State = hsIncomplete;
    // hsNotAllowed and hsGet: the request line's method and target as sent, and the Host header's value;
    // the server reads the target's path and query itself.
    QByteArray Method, Target, Host;
};

// The head ends with the first blank line; without one the bytes are incomplete while they are shorter
// than LargestHttpHead and a bad request from there on, and so is a head that ends only beyond it,
// however the bytes came in. The request line must be "<method> <target> HTTP/<version>"; only GET
// is served. Pure: no I/O.
THttpHead ReadHttpHead(const QByteArray &received);
