/*
 * Plays an older box whose configuration memory, clock, status and stored measurements answer
 * through the fake box's standing replies. The constructor fills the memory and registers the
 * basic jobs; SetMeasurement adds those for live values and stored results. No timer drives a
 * measurement: Advance compares the time with m_started when a status, command or live request
 * arrives, moves the mode on and at the end stores the result. Advance, StoredOf, MemoryValue and
 * SampleRate expect the caller to hold m_mutex, which is not recursive.
 */
#include "box/drivers/tests/OlderBox.h"

#include <algorithm>

namespace {
// Cuts the value to width bytes, low byte first: 0x0204 in two bytes gives 04 02. Negative values
// come out in two's complement, so -2 in four bytes is FE FF FF FF.
QByteArray LittleEndian(int64_t value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes.append(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i)));
    return bytes;
}

// The refusal of a read/write job: operation 0, then the box's error code and information.
QByteArray Refusal()
{
    return QByteArray::fromHex("00"
                               "31"
                               "02");
}
} // namespace

TOlderBox::TOlderBox(TFakeBox &box) : m_box(box)
{
    SetVersion(60);
    m_status.Modus = smReady;
    // Every parameter of the model with its width: {parameter, first index, last index, width, value}.
    const struct
    {
        uint8_t Par, First, Last;
        int Width;
        int64_t Value;
    } memory[] = {
        {0, 0, 0, 1, 0},  {1, 0, 0, 1, 0},  {1, 1, 1, 2, 0x0204}, {1, 2, 6, 1, 0},  {1, 9, 10, 1, 0},
        {2, 0, 2, 1, 0},  {3, 0, 1, 2, 0},  {4, 0, 2, 2, 0},      {5, 0, 3, 2, 0},  {6, 0, 0, 4, 0},
        {6, 1, 2, 1, 0},  {7, 0, 0, 2, 0},  {7, 1, 2, 1, 0},      {7, 3, 3, 2, 0},  {7, 5, 5, 1, 0},
        {7, 7, 7, 2, 0},  {8, 0, 0, 4, 0},  {9, 0, 0, 2, 0},      {9, 1, 2, 1, 0},  {9, 3, 4, 2, 0},
        {10, 0, 0, 2, 0}, {11, 0, 3, 4, 0}, {12, 0, 2, 1, 0},     {13, 0, 7, 4, 0}, {14, 0, 0, 4, 0},
        {15, 0, 0, 1, 0}, {15, 1, 2, 2, 0}, {15, 3, 5, 4, 0},     {16, 0, 2, 2, 0}, {17, 0, 2, 4, 0},
        {18, 0, 0, 1, 0}, {19, 0, 0, 1, 0}, {20, 0, 0, 1, 0},     {21, 0, 3, 1, 0},
    };
    // First and Last are both included: {13, 0, 7, 4, 0} makes eight parameters of four zero
    // bytes. Addresses left out of the table, such as 1/7, are refused.
    for (const auto &entry : memory)
        for (int index = entry.First; index <= entry.Last; ++index)
            m_memory[{entry.Par, static_cast<uint8_t>(index)}] = LittleEndian(entry.Value, entry.Width);

    // Version takes m_mutex itself, so this function must not hold it.
    box.StandingWith(jobVersion, [this](TFakeBox &peer, const TSegment &) {
        return peer.Frame(jobVersion, RecordBytes(Version()));
    });
    box.StandingWith(jobStatus, [this](TFakeBox &peer, const TSegment &) {
        const std::lock_guard lock(m_mutex);
        // Brings the mode up to date first; otherwise the reply would show the mode of the request
        // before.
        Advance();
        return peer.Frame(jobStatus, RecordBytes(m_status));
    });
    box.StandingWith(
        jobAuftrag, [this](TFakeBox &peer, const TSegment &request) { return AnswerCommand(peer, request); });
    box.StandingWith(jobKonfig,
                     [this](TFakeBox &peer, const TSegment &request) { return AnswerKonfig(peer, request); });
    box.StandingWith(jobUhr,
                     [this](TFakeBox &peer, const TSegment &request) { return AnswerClock(peer, request); });
}

void TOlderBox::SetVersion(uint16_t build, uint16_t idNr, uint8_t softMajor)
{
    const std::lock_guard lock(m_mutex);
    // Starts from an empty record, so nothing set by an earlier call remains.
    m_version = TBoxVersion();
    m_version.TelMajor = 2;
    m_version.TelMinor = 1;
    m_version.SoftMajor = softMajor;
    m_version.SoftMinor = 3;
    m_version.SoftBuild = build;
    m_version.BoxID = {idNr, 'C', 19, 354};
}

TBoxVersion TOlderBox::Version()
{
    const std::lock_guard lock(m_mutex);
    return m_version;
}

void TOlderBox::SetStatus(TModus mode, TZustand zustand, uint8_t fehler)
{
    const std::lock_guard lock(m_mutex);
    m_status.Modus = mode;
    m_status.Zustand = zustand;
    m_status.Info = TStatusInfo();
    m_status.Info.Fehler = fehler;
}

void TOlderBox::SetParam(uint8_t par, uint8_t index, int64_t value, int width)
{
    const std::lock_guard lock(m_mutex);
    // Replaces the value together with its width, and also adds a parameter that the model's table
    // lacks.
    m_memory[{par, index}] = LittleEndian(value, width);
}

std::optional<uint32_t> TOlderBox::Param(uint8_t par, uint8_t index)
{
    // ParamBytes locks and returns its own copy, so the decoding below needs no lock; taking it
    // here as well would deadlock.
    const QByteArray bytes = ParamBytes(par, index);
    // A null array means not held, which is different from a value that is zero.
    if (bytes.isNull())
        return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < bytes.size() && i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return value;
}

QByteArray TOlderBox::ParamBytes(uint8_t par, uint8_t index)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_memory.find({par, index});
    return found == m_memory.end() ? QByteArray() : found->second;
}

void TOlderBox::RemoveParam(uint8_t par, uint8_t index)
{
    const std::lock_guard lock(m_mutex);
    m_memory.erase({par, index});
}

TZeit TOlderBox::Clock()
{
    const std::lock_guard lock(m_mutex);
    return m_clock;
}

QByteArray TOlderBox::AnswerKonfig(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_mutex);
    const uint8_t op = request.Dat[0];
    const std::pair<uint8_t, uint8_t> address{request.Dat[1], request.Dat[2]};
    const auto found = m_memory.find(address);
    // An unknown address and a request too short to name one are both refused, so a write cannot
    // create a parameter.
    if (found == m_memory.end() || request.Len < 3)
        return box.Frame(jobKonfig, Refusal());
    const QByteArray head = QByteArray(1, static_cast<char>(op)) + static_cast<char>(address.first) +
                            static_cast<char>(address.second);
    if (op == opLesen)
        return box.Frame(jobKonfig, head + found->second);
    // Whatever is not a read replaces the value, so opSetzen and opSchreiben have the same effect
    // on this memory. The new value takes the length that was sent.
    found->second = QByteArray(reinterpret_cast<const char *>(request.Dat.data()) + 3, request.Len - 3);
    return box.Frame(jobKonfig, head);
}

QByteArray TOlderBox::AnswerClock(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_mutex);
    const uint8_t op = request.Dat[0];
    if (op == opLesen)
        return box.Frame(jobUhr, QByteArray(1, static_cast<char>(op)) + RecordBytes(m_clock));
    // The record starts after the operation byte. Time doesn't run on: a read gives back what was
    // last written.
    m_clock = request.Get<TZeit>(1);
    return box.Frame(jobUhr, QByteArray(1, static_cast<char>(op)));
}

// Only prepares the measurement; it starts with cmNewMeas. The handlers registered here look into
// m_stored when they are asked, and return an empty array for an index not held.
void TOlderBox::SetMeasurement(const TSamples &curve, TCodec codec, int waitMs)
{
    {
        const std::lock_guard lock(m_mutex);
        m_curve = curve;
        m_codec = codec;
        m_wait = std::chrono::milliseconds(waitMs);
    }
    // Answered only once the box measures: the tests of the upload script these jobs step by step.
    m_box.StandingWith(jobMessung,
                       [this](TFakeBox &peer, const TSegment &request) { return AnswerLive(peer, request); });
    m_box.StandingWith(jobErgebnis, [this](TFakeBox &peer, const TSegment &request) {
        const std::lock_guard lock(m_mutex);
        const TStored *stored = StoredOf(request);
        return stored ? peer.Frame(jobErgebnis, RecordBytes(stored->Ergebnis)) : QByteArray();
    });
    m_box.StandingWith(jobResultat, [this](TFakeBox &peer, const TSegment &request) {
        const std::lock_guard lock(m_mutex);
        const TStored *stored = StoredOf(request);
        return stored ? peer.Frame(jobResultat, RecordBytes(stored->Resultat)) : QByteArray();
    });
    m_box.StandingWith(jobKomprim, [this](TFakeBox &peer, const TSegment &request) {
        const std::lock_guard lock(m_mutex);
        const TStored *stored = StoredOf(request);
        return stored ? peer.Frame(jobKomprim, QByteArray(1, char(stored->Codec)) + stored->Coded)
                      : QByteArray();
    });
}

std::vector<TAnweisung> TOlderBox::Commands()
{
    const std::lock_guard lock(m_mutex);
    return m_commands;
}

QByteArray TOlderBox::AnswerCommand(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_mutex);
    const auto command = static_cast<TAnweisung>(request.Dat[0]);
    m_commands.push_back(command);
    // Must come before the command is carried out: a curve that has run out by now is stored
    // first, and would be lost if cmOk cleared m_started before that.
    Advance();
    // Without a curve the command is logged and acknowledged but starts nothing, so Advance can
    // rely on m_curve having a first sample. A repeated start begins the time anew.
    if (command == cmNewMeas && !m_curve.empty()) {
        m_started = std::chrono::steady_clock::now();
        m_status.Modus = smThreshold;
    } else if ((command == cmOk || command == cmReady) && m_status.Modus != smReady) {
        // Ready during a running measurement drops it without storing a result.
        m_started.reset();
        m_status.Modus = smReady;
    }
    return box.Frame(jobAuftrag, {});
}

QByteArray TOlderBox::AnswerLive(TFakeBox &box, const TSegment &request)
{
    const std::lock_guard lock(m_mutex);
    Advance();
    TMessung messung;
    if (m_started && m_status.Modus == smMeasure) {
        // Advance has just found the waiting time over, so this difference is not negative.
        const auto elapsed = std::chrono::steady_clock::now() - *m_started - m_wait;
        const auto position =
            static_cast<std::size_t>(std::chrono::duration<double>(elapsed).count() * SampleRate());
        // The clock is read again after Advance, so the position can lie just past the end; the
        // last sample is used then.
        messung.Messwert = m_curve[std::min(position, m_curve.size() - 1)];
        messung.Rohwert = messung.Messwert;
    } else if (request.Dat[0] == maErgebnis && !m_stored.empty()) {
        // The map is sorted by index, so its last entry has the highest one; the value shown is
        // that measurement's peak.
        messung.Messwert = m_stored.rbegin()->second.Resultat.Values[0];
    }
    return box.Frame(jobMessung, RecordBytes(messung));
}

const TOlderBox::TStored *TOlderBox::StoredOf(const TSegment &request) const
{
    const auto found = m_stored.find(request.Dat[0]);
    return found == m_stored.end() ? nullptr : &found->second;
}

void TOlderBox::Advance()
{
    if (!m_started)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - *m_started;
    // Length of the curve in seconds. With a wait of 100 ms and 200 samples at 100 per second, the
    // box measures from 0.1 s to 2.1 s after the start.
    const auto duration = std::chrono::duration<double>(double(m_curve.size()) / SampleRate());
    if (elapsed < m_wait)
        return;
    if (elapsed < m_wait + duration) {
        m_status.Modus = smMeasure;
        return;
    }
    // Cleared as the result is stored, so later calls return at the top and don't store it twice.
    // If no request came while the curve ran, the mode goes from smThreshold straight to smResult.
    m_started.reset();
    m_status.Modus = smResult;

    // One above the index in 1/2, kept in a byte: 255 is followed by 0.
    const auto index = static_cast<uint8_t>(MemoryValue(1, 2) + 1);
    TStored &stored = m_stored[index];
    TErgebnis &ergebnis = stored.Ergebnis;
    ergebnis.ID = {index, 0};
    ergebnis.Vol = static_cast<uint16_t>(m_curve.size());
    ergebnis.Messtyp = {static_cast<uint8_t>(MemoryValue(2, 0)), static_cast<uint8_t>(MemoryValue(0, 0))};
    ergebnis.Zeitpunkt = m_clock;
    ergebnis.Sensor = {static_cast<uint16_t>(MemoryValue(7, 0)), static_cast<uint8_t>(MemoryValue(7, 1)),
                       static_cast<uint8_t>(MemoryValue(7, 2)), static_cast<uint16_t>(MemoryValue(7, 3))};
    ergebnis.CalDate = DecodeRecord<TDatum>(m_memory[{6, 0}]);
    ergebnis.Rate = DecodeRecord<TMessKonfig>(m_memory[{14, 0}]).Rate;
    ergebnis.Offset = static_cast<int16_t>(MemoryValue(16, 2));
    ergebnis.Stiffness = static_cast<int16_t>(MemoryValue(16, 1));
    ergebnis.CalTime = static_cast<uint8_t>(MemoryValue(6, 2));
    stored.Resultat.Values[0] = *std::max_element(m_curve.begin(), m_curve.end());
    TCompress compress(m_codec, m_curve);
    stored.Coded = compress.Encode();
    // Taken from the compressor after encoding, not from m_codec, as this byte tells the receiver
    // how to read Coded.
    stored.Codec = compress.Codec();

    m_memory[{1, 2}] = LittleEndian(index, 1);
    // Two bytes with the high one zero: index 5 is kept as 05 00.
    m_memory[{1, 1}] = LittleEndian(index, 2);
    m_memory[{1, 5}] = LittleEndian(MemoryValue(1, 5) + 1, 1);
}

int64_t TOlderBox::MemoryValue(uint8_t par, uint8_t index) const
{
    const auto found = m_memory.find({par, index});
    int64_t value = 0;
    // A missing parameter counts as 0, and bytes after the fourth are ignored. The value is
    // zero-extended, so Advance casts the signed fields back: FE FF gives 65534, and as int16_t
    // -2.
    if (found != m_memory.end())
        for (int i = 0; i < found->second.size() && i < 4; ++i)
            value |= int64_t(static_cast<uint8_t>(found->second[i])) << (8 * i);
    return value;
}

double TOlderBox::SampleRate() const
{
    const auto found = m_memory.find({14, 0});
    // The rate code is the second byte of 14/0; a missing or shorter value counts as code 0.
    const uint8_t rate =
        found == m_memory.end() || found->second.size() < 2 ? 0 : static_cast<uint8_t>(found->second[1]);
    return TSensorParamOTR2().Rate2Val(rate);
}
