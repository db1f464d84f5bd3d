/*
 * Plays a newer box on top of the scripted fake box: the constructor registers standing answers
 * that build their replies from the state under m_lock. Work that is due later (stream frames,
 * late blocks, the stop, the change of baud rate) goes through SendLater and takes the lock again
 * when it runs. A start command sets off a chain in which each StreamFrame queues the next one.
 * Stream and block answers both take their values from SampleAt.
 */
#include "box/drivers/tests/FakeOt3.h"

namespace {
QByteArray Head(const QByteArray &request, int size)
{
    return request.left(size);
}

// Copies the Len bytes in use, so callers can cut off the head with mid or left and don't see what
// lies behind the data in the segment's buffer.
QByteArray DataOf(const TSegment &segment)
{
    return QByteArray(reinterpret_cast<const char *>(segment.Dat.data()), segment.Len);
}

void AppendSample(QByteArray &bytes, int16_t sample)
{
    // Low byte first: -20 is 0xFFEC and goes out as EC FF.
    bytes.append(static_cast<char>(sample & 0xFF));
    bytes.append(static_cast<char>((sample >> 8) & 0xFF));
}
} // namespace

TFakeOt3::TFakeOt3(TFakeBox &box) : m_box(box)
{
    m_status.Mode = m3Connected;
    m_status.Battery = 80;
    m_box.SetBoxHighRate(false);
    SetVersion(SupportedVersion());
    m_box.StandingWith(jobKonfig2,
                       [this](TFakeBox &peer, const TSegment &request) { return Konfig(peer, request); });
    m_box.StandingWith(jobKalib,
                       [this](TFakeBox &peer, const TSegment &request) { return KalibReply(peer, request); });
    m_box.StandingWith(jobStatus2, [this](TFakeBox &peer, const TSegment &) { return Status(peer); });
    m_box.StandingWith(jobAuftrag,
                       [this](TFakeBox &peer, const TSegment &request) { return Auftrag(peer, request); });
    m_box.StandingWith(jobMessblock,
                       [this](TFakeBox &peer, const TSegment &request) { return Block(peer, request); });
    m_box.StandingWith(jobContinue, [this](TFakeBox &peer, const TSegment &) { return Continue(peer); });
}

TBoxVersion TFakeOt3::SupportedVersion()
{
    TBoxVersion version;
    version.TelMajor = 3;
    version.TelMinor = 1;
    version.SoftMajor = 1;
    version.SoftMinor = 2;
    version.SoftBuild = 81;
    version.BoxID.IdNr = 483;
    version.BoxID.SNr = 77;
    return version;
}

void TFakeOt3::SetVersion(const TBoxVersion &version)
{
    m_box.Standing(jobVersion, RecordBytes(version));
}

void TFakeOt3::SetParam(uint8_t par, const QByteArray &bytes)
{
    const std::lock_guard lock(m_lock);
    // Holds the value bytes alone; Konfig puts the three head bytes of the request before them
    // when it answers a read.
    m_params[par] = bytes;
}

QByteArray TFakeOt3::Param(uint8_t par)
{
    const std::lock_guard lock(m_lock);
    return m_params[par];
}

std::vector<uint8_t> TFakeOt3::Writes()
{
    const std::lock_guard lock(m_lock);
    return m_writes;
}

void TFakeOt3::RefuseWrite(uint8_t par)
{
    const std::lock_guard lock(m_lock);
    // A set, so refusing the same parameter twice before it is written still refuses one write.
    m_refused.insert(par);
}

QByteArray TFakeOt3::Kalib()
{
    const std::lock_guard lock(m_lock);
    return m_kalib;
}

void TFakeOt3::SetConfigWord(uint16_t value)
{
    const std::lock_guard lock(m_lock);
    m_status.Config = value;
}

void TFakeOt3::SetNoSensor(bool value)
{
    const std::lock_guard lock(m_lock);
    if (value)
        m_status.Zustand.Include(zNoSensor);
    else
        m_status.Zustand.Exclude(zNoSensor);
}

// The flag waits until Status has put it into a reply. Both kinds may be pending together and then
// go out in the same one.
void TFakeOt3::PressButton(bool longPress)
{
    const std::lock_guard lock(m_lock);
    (longPress ? m_buttonLong : m_buttonShort) = true;
}

void TFakeOt3::SetStream(const TStreamScript &script)
{
    const std::lock_guard lock(m_lock);
    m_script = script;
}

bool TFakeOt3::Streaming()
{
    const std::lock_guard lock(m_lock);
    return m_streaming;
}

void TFakeOt3::FallSilent()
{
    const std::lock_guard lock(m_lock);
    // A running stream ends by itself: the next StreamFrame returns before it queues a successor.
    m_silent = true;
}

void TFakeOt3::SendUnaskedBlock(uint16_t number, int count)
{
    // The frame is built when its turn comes, so the lock is taken inside the function. The block
    // is not counted in m_blockRequests.
    m_box.SendLater({}, [this, number, count](TFakeBox &peer) {
        const std::lock_guard lock(m_lock);
        return BlockFrame(peer, number, count, true);
    });
}

int TFakeOt3::BlockRequests(uint16_t number)
{
    const std::lock_guard lock(m_lock);
    return m_blockRequests[number];
}

std::vector<std::pair<TAnweisung, uint16_t>> TFakeOt3::Commands()
{
    const std::lock_guard lock(m_lock);
    return m_commands;
}

bool TFakeOt3::HighRate()
{
    const std::lock_guard lock(m_lock);
    return m_highRate;
}

QByteArray TFakeOt3::Konfig(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_lock);
    if (m_silent)
        return {};
    const QByteArray data = DataOf(request);
    const auto op = static_cast<uint8_t>(request.Dat[0]);
    const uint8_t par = request.Dat[1];
    // A read echoes operation, parameter and the third byte, then the value; a parameter not held
    // reads as four zero bytes. Any other operation is handled as a write.
    if (op == opLesen) {
        const auto stored = m_params.find(par);
        const QByteArray value = stored != m_params.end() ? stored->second : QByteArray(4, 0);
        return box.Frame(jobKonfig2, Head(data, 3) + value);
    }
    // erase both tests and uses up the refusal, so the write after it succeeds. A refused write is
    // neither stored nor listed in m_writes.
    if (m_refused.erase(par) > 0)
        return box.Frame(jobKonfig2, QByteArray::fromHex("000502"));
    m_params[par] = data.mid(3);
    m_writes.push_back(par);
    return box.Frame(jobKonfig2, Head(data, 3));
}

QByteArray TFakeOt3::KalibReply(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_lock);
    if (m_silent)
        return {};
    const QByteArray data = DataOf(request);
    // The head is a single operation byte here, not three as in Konfig.
    if (request.Dat[0] == opSchreiben) {
        m_kalib = data.mid(1);
        return box.Frame(jobKalib, Head(data, 1));
    }
    return box.Frame(jobKalib, Head(data, 1) + m_kalib);
}

QByteArray TFakeOt3::Status(TFakeBox &box)
{
    const std::lock_guard lock(m_lock);
    if (m_silent)
        return {};
    // The button bits go into a copy; set in m_status they would show up in later replies too.
    TStatusOT3 status = m_status;
    if (m_buttonShort)
        status.Zustand.Include(zButton);
    if (m_buttonLong)
        status.Zustand.Include(zButtonLong);
    // Cleared after the silence check above, so a press is not used up by a request that gets no
    // answer.
    m_buttonShort = false;
    m_buttonLong = false;
    return box.Frame(jobStatus2, RecordBytes(status));
}

QByteArray TFakeOt3::Continue(TFakeBox &box)
{
    const std::lock_guard lock(m_lock);
    if (m_silent)
        return {};
    return box.Frame(jobContinue, RecordBytes(TStreamHead{0, m_script.Available}));
}

QByteArray TFakeOt3::Auftrag(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_lock);
    if (m_silent)
        return {};
    const auto anweisung = static_cast<TAnweisung>(request.Dat[0]);
    uint16_t parameter = 0;
    // The parameter may have one byte or two, low byte first: 02 01 gives 2 | 1 << 8 = 258, and 02
    // alone gives 2.
    if (request.Len >= 2)
        parameter = request.Dat[1];
    if (request.Len >= 3)
        parameter = static_cast<uint16_t>(parameter | (request.Dat[2] << 8));
    // Logged before the switch, so commands without an effect here are listed as well.
    m_commands.emplace_back(anweisung, parameter);
    switch (anweisung) {
    case cmNewMeas: {
        m_streaming = true;
        m_status.Mode = m3Measuring;
        m_frame = 0;
        // The queued function keeps this number and compares it when it runs. After a second start
        // the old chain finds a newer number, returns nothing and queues nothing, so two streams
        // don't mix.
        const int generation = ++m_generation;
        box.SendLater(std::chrono::milliseconds(m_script.TaringMs), [this, generation](TFakeBox &peer) {
            // m_lock is not recursive and Auftrag still holds it, so this function must not run
            // before Auftrag has returned.
            const std::lock_guard inner(m_lock);
            return generation == m_generation ? StreamFrame(peer) : QByteArray();
        });
        break;
    }
    case cmEndMeas:
        // The box streams on until it has sent what it holds.
        box.SendLater(std::chrono::milliseconds(m_script.StopMs), [this](TFakeBox &) {
            const std::lock_guard inner(m_lock);
            m_streaming = false;
            m_status.Mode = m3Connected;
            return QByteArray();
        });
        break;
    // Parameter 2 selects the high rate, any other value the low one.
    case cmBaudrate: {
        // The box answers at the rate it has, then changes it.
        const bool high = parameter == 2;
        box.SendLater({}, [this, high](TFakeBox &peer) {
            const std::lock_guard inner(m_lock);
            m_highRate = high;
            peer.SetBoxHighRate(high);
            return QByteArray();
        });
        break;
    }
    default:
        break;
    }
    return box.Frame(jobAuftrag, QByteArray(1, static_cast<char>(anweisung)));
}

QByteArray TFakeOt3::Block(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_lock);
    if (m_silent)
        return {};
    const TMessBlock asked = request.Get<TMessBlock>();
    // Counted before the script is looked at, so requests with a late or negative answer count
    // too.
    ++m_blockRequests[asked.Number];
    // Checked before LateBlocks: a block listed in both is answered at once, with the valid byte 0
    // and no samples.
    if (m_script.GoneBlocks.count(asked.Number) > 0)
        return BlockFrame(box, asked.Number, 0, false);
    const auto late = m_script.LateBlocks.find(asked.Number);
    if (late != m_script.LateBlocks.end()) {
        // asked is captured by value because the answer is built after this call has ended.
        // Repeated requests each queue their own late answer.
        box.SendLater(std::chrono::milliseconds(late->second), [this, asked](TFakeBox &peer) {
            const std::lock_guard inner(m_lock);
            return BlockFrame(peer, asked.Number, asked.Len, true);
        });
        return {};
    }
    return BlockFrame(box, asked.Number, asked.Len, true);
}

QByteArray TFakeOt3::StreamFrame(TFakeBox &box)
{
    if (!m_streaming || m_silent)
        return {};
    const int frame = m_frame++;
    const int generation = m_generation;
    // Queued before the check for a lost frame, so a loss doesn't end the stream. The lost frame
    // still uses its number: with 10 samples per frame, losing frame 3 leaves a gap at 30 to 39
    // and the next frame starts at 40.
    box.SendLater(std::chrono::milliseconds(m_script.IntervalMs), [this, generation](TFakeBox &peer) {
        const std::lock_guard inner(m_lock);
        return generation == m_generation ? StreamFrame(peer) : QByteArray();
    });
    if (m_script.LostFrames.count(frame) > 0)
        return {};
    const int first = frame * m_script.FrameSize;
    // The head carries the low 15 bits of the position: a frame starting at 32770 is numbered 2,
    // while its samples are still taken from 32770 on.
    QByteArray data = RecordBytes(TStreamHead{static_cast<uint16_t>(first & 0x7FFF), m_script.Available});
    for (int i = 0; i < m_script.FrameSize; ++i)
        AppendSample(data, SampleAt(first + i));
    return box.Frame(jobStream, data);
}

int16_t TFakeOt3::SampleAt(int position) const
{
    return position < static_cast<int>(m_script.Samples.size())
               ? m_script.Samples[static_cast<std::size_t>(position)]
               : int16_t{0};
}

QByteArray TFakeOt3::BlockFrame(TFakeBox &box, uint16_t number, int count, bool valid)
{
    QByteArray data = RecordBytes(TMissHead{number, static_cast<uint8_t>(valid ? 1 : 0)});
    for (int i = 0; i < count; ++i)
        AppendSample(data, SampleAt(number + i));
    return box.Frame(jobMessblock, data);
}
