/*
 * Plays a box's memory and ports for tests: a standing handler on the fake box answers jobDirekt
 * requests from the state that Poke, SetPort and Refuse set up and that Peek and Port read back.
 * That state and the read count are guarded by m_mutex, so a test may use them while requests are
 * answered. The handler holds this object's address, so the destructor takes it off the box.
 */
#include "servicetools/tests/BoxRam.h"

QByteArray DirectReadReply(const TAdresse &adresse, const QByteArray &bytes)
{
    TDirekt direkt;
    direkt.Adresse = adresse;
    direkt.SetBytes(bytes, 0);
    // Cut after the operation byte, the address and the given bytes, dropping the rest of the
    // record: three bytes give a reply of 4 + TAdresse::Size.
    return (QByteArray(1, char(opLesen)) + RecordBytes(direkt)).left(1 + int(TAdresse::Size) + bytes.size());
}

TBoxRam::TBoxRam(TFakeBox &box) : m_box(box)
{
    box.StandingWith(jobDirekt,
                     [this](TFakeBox &peer, const TSegment &request) { return Answer(peer, request); });
}

TBoxRam::~TBoxRam()
{
    m_box.RemoveStanding(jobDirekt);
}

void TBoxRam::Poke(TSeDevice device, uint32_t address, const QByteArray &bytes)
{
    const std::lock_guard lock(m_mutex);
    for (int i = 0; i < bytes.size(); ++i)
        m_bytes[{uint8_t(device), address + uint32_t(i)}] = uint8_t(bytes[i]);
}

QByteArray TBoxRam::Peek(TSeDevice device, uint32_t address, int count)
{
    const std::lock_guard lock(m_mutex);
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        const auto it = m_bytes.find({uint8_t(device), address + uint32_t(i)});
        // Bytes never poked read as zero.
        if (it != m_bytes.end())
            bytes[i] = char(it->second);
    }
    return bytes;
}

void TBoxRam::SetPort(uint8_t port, uint8_t state)
{
    const std::lock_guard lock(m_mutex);
    m_ports[port] = state;
}

uint8_t TBoxRam::Port(uint8_t port)
{
    const std::lock_guard lock(m_mutex);
    return m_ports[port];
}

int TBoxRam::Reads()
{
    const std::lock_guard lock(m_mutex);
    return m_reads;
}

void TBoxRam::Refuse(TSeDevice device, bool refuse)
{
    const std::lock_guard lock(m_mutex);
    m_refused[uint8_t(device)] = refuse;
}

QByteArray TBoxRam::Answer(TFakeBox &box, const TSegment &request)
{
    const auto op = TOp(request.Dat[0]);
    TDirekt direkt = request.Get<TDirekt>(1);
    TAdresse &adresse = direkt.Adresse;
    // The firmware's event times: this box keeps none, and says so with a reply too short for one.
    if (adresse.Device == dvTimes)
        return box.Frame(jobDirekt, QByteArray(1, char(op)) + char(dvTimes) + QByteArray(4, '\0'));
    if (op == opLesen) {
        {
            // The lock ends with this block, because Port and Peek below take m_mutex themselves.
            const std::lock_guard lock(m_mutex);
            ++m_reads;
            if (m_refused[uint8_t(adresse.Device)])
                return box.Frame(jobDirekt, QByteArray::fromHex("000405"));
        }
        if (adresse.Device == dvPorts) {
            // The port number stays in the low byte and its state goes above it: port 0x12 in
            // state 1 gives 0x0112.
            adresse.Stelle = (adresse.Stelle & 0xFF) | uint32_t(Port(uint8_t(adresse.Stelle))) << 8;
            return box.Frame(jobDirekt, DirectReadReply(adresse, {}));
        }
        const int count = std::min<int>(adresse.Laenge, int(kDirectDataSize));
        return box.Frame(jobDirekt, DirectReadReply(adresse, Peek(adresse.Device, adresse.Stelle, count)));
    }
    if (op == opSchreiben) {
        // Writes use the same packing for ports, and Refuse does not stop them.
        if (adresse.Device == dvPorts)
            SetPort(uint8_t(adresse.Stelle), uint8_t(adresse.Stelle >> 8));
        else
            Poke(adresse.Device, adresse.Stelle, direkt.GetBytes());
    }
    return box.Frame(jobDirekt, QByteArray(1, char(op)));
}
