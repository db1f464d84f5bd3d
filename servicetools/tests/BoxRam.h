#pragma once

#include "box/conversation/fake/FakeBox.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

// The box's answer to a direct read of adresse: the operation, the address and the bytes.
QByteArray DirectReadReply(const TAdresse &adresse, const QByteArray &bytes);

// The memories an older box opens to direct access, for the debugger's tests: every device is a
// sparse byte memory (zero where nothing was written) that direct reads answer and direct writes fill,
// as the firmware does. The processor ports (device 24) answer a read with the port's state in the
// second address byte and take a write's second address byte as the new state. The box keeps no event
// times.
//
// Installs itself as the fake box's standing answer of direct access; any thread.
class TBoxRam
{
public:
    explicit TBoxRam(TFakeBox &box);
    ~TBoxRam();
    TBoxRam(const TBoxRam &) = delete;
    TBoxRam &operator=(const TBoxRam &) = delete;

    void Poke(TSeDevice device, uint32_t address, const QByteArray &bytes);
    QByteArray Peek(TSeDevice device, uint32_t address, int count);
    void SetPort(uint8_t port, uint8_t state);
    uint8_t Port(uint8_t port);
    // Direct reads answered so far.
    int Reads();
    // The next reads of this device are refused as the box refuses an access it does not allow.
    void Refuse(TSeDevice device, bool refuse);

private:
    QByteArray Answer(TFakeBox &box, const TSegment &request);

    TFakeBox &m_box;
    std::mutex m_mutex;
    std::map<std::pair<uint8_t, uint32_t>, uint8_t> m_bytes;
    std::map<uint8_t, uint8_t> m_ports;
    std::map<uint8_t, bool> m_refused;
    int m_reads = 0;
};
