/*
 * Plays the box's end of the line in memory. Written bytes are collected and cut into request
 * frames, and each valid request is answered by the next scripted step if it fits, else by the
 * standing reply for its job, else it is only counted. Replies wait in a queue until Read finds
 * them due. There is no thread of its own: delayed makers run inside Read and NextDueInMs. Makers
 * run with the mutex held and may call Frame, which locks it again, so the mutex must be
 * recursive.
 */
#include "box/conversation/fake/FakeBox.h"

#include "box/protocol/Sensor.Packer.h"

#include <algorithm>

namespace {

// Unstuffs the bytes between two markers; false when a pair stands for no byte.
bool Unstuff(const QByteArray &stuffed, QByteArray &plain)
{
    plain.clear();
    for (int i = 0; i < stuffed.size(); ++i) {
        const auto b = static_cast<uint8_t>(stuffed[i]);
        if (b != kFrameEscape) {
            plain.append(static_cast<char>(b));
            continue;
        }
        // An escape as the last byte has no partner, so the frame is rejected.
        if (++i == stuffed.size())
            return false;
        const int unstuffed = UnstuffedByte(static_cast<uint8_t>(stuffed[i]));
        if (unstuffed < 0)
            return false;
        plain.append(static_cast<char>(unstuffed));
    }
    return true;
}

// A request frame from its unstuffed inner bytes (Num to the high checksum byte).
bool ParseRequest(const QByteArray &plain, TSegment &segment)
{
    // Six bytes frame the data: number, job letter, two of length and two of checksum, low bytes
    // first. With 2 data bytes the frame has 8; the sum covers bytes 0 to 5 and is compared with
    // bytes 6 and 7.
    if (plain.size() < 6)
        return false;
    const auto byte = [&plain](int i) { return static_cast<uint8_t>(plain[i]); };
    const int len = byte(2) | (byte(3) << 8);
    if (len != plain.size() - 6 || len > static_cast<int>(kDatensatzSize) - 2)
        return false;
    uint16_t sum = 0;
    for (int i = 0; i < 4 + len; ++i)
        sum = static_cast<uint16_t>(sum + byte(i));
    if (sum != (byte(4 + len) | (byte(5 + len) << 8)))
        return false;
    const char letter = static_cast<char>(byte(1));
    if (letter < RequestLetter(jobStatus) || letter > RequestLetter(jobContinue))
        return false;
    segment = TSegment();
    segment.Num = byte(0);
    segment.Job = letter;
    segment.Len = static_cast<uint16_t>(len);
    std::copy_n(plain.constData() + 4, len, segment.Dat.begin());
    return true;
}

} // namespace

TFakeBox::TFakeBox() = default;

void TFakeBox::Expect(TJob job, const QByteArray &data, std::chrono::milliseconds delay)
{
    // The frame is built when the request arrives, not when the step is scripted, so sequence
    // numbers follow the order of the replies.
    ExpectWith(
        job, [job, data](TFakeBox &box, const TSegment &) { return box.Frame(job, data); }, delay);
}

void TFakeBox::ExpectRaw(TJob job, const QByteArray &wire, std::chrono::milliseconds delay)
{
    // The bytes go out as given and use up no sequence number.
    ExpectWith(
        job, [wire](TFakeBox &, const TSegment &) { return wire; }, delay);
}

void TFakeBox::ExpectSilence(TJob job)
{
    // The empty reply is never queued, but the request still uses up the step.
    ExpectWith(job, [](TFakeBox &, const TSegment &) { return QByteArray(); });
}

void TFakeBox::ExpectWith(TJob job, TReplyMaker maker, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back({job, std::move(maker), delay});
}

void TFakeBox::Standing(TJob job, const QByteArray &data)
{
    StandingWith(job, [job, data](TFakeBox &box, const TSegment &) { return box.Frame(job, data); });
}

void TFakeBox::StandingWith(TJob job, TReplyMaker maker)
{
    std::lock_guard lock(m_mutex);
    m_standing[job] = std::move(maker);
}

void TFakeBox::RemoveStanding(TJob job)
{
    std::lock_guard lock(m_mutex);
    m_standing.erase(job);
}

void TFakeBox::Send(const QByteArray &wire)
{
    std::lock_guard lock(m_mutex);
    Queue(wire, {});
}

void TFakeBox::SendLater(std::chrono::milliseconds delay, TLaterMaker maker)
{
    std::lock_guard lock(m_mutex);
    m_later.emplace(std::chrono::steady_clock::now() + delay, std::move(maker));
}

void TFakeBox::SetBoxHighRate(bool high)
{
    std::lock_guard lock(m_mutex);
    m_boxHigh = high;
}

void TFakeBox::SetLineHighRate(bool high)
{
    std::lock_guard lock(m_mutex);
    m_lineHigh = high;
}

bool TFakeBox::LineHighRate()
{
    std::lock_guard lock(m_mutex);
    return m_lineHigh;
}

void TFakeBox::RunDueMakers()
{
    // Taken once, so a maker that schedules its successor with a positive delay cannot keep this
    // loop running.
    const auto now = std::chrono::steady_clock::now();
    while (!m_later.empty() && m_later.begin()->first <= now) {
        // A maker may schedule further makers; take it out before it runs.
        const TLaterMaker maker = std::move(m_later.begin()->second);
        m_later.erase(m_later.begin());
        Queue(maker(*this), {});
    }
}

QByteArray TFakeBox::Frame(TJob job, const QByteArray &data, bool openLength)
{
    std::lock_guard lock(m_mutex);
    return FrameLocked(job, data, openLength);
}

QByteArray TFakeBox::FrameLocked(TJob job, const QByteArray &data, bool openLength)
{
    // An open length changes only the length field; the frame still carries all of data.
    const auto length = static_cast<uint16_t>(openLength ? kOpenLength : data.size());
    return PackFrame(m_nextNumber++, ReplyLetter(job), length,
                     reinterpret_cast<const uint8_t *>(data.constData()), data.size());
}

void TFakeBox::SkipNumber()
{
    std::lock_guard lock(m_mutex);
    ++m_nextNumber;
}

void TFakeBox::SetNextNumber(uint8_t number)
{
    std::lock_guard lock(m_mutex);
    m_nextNumber = number;
}

void TFakeBox::Queue(const QByteArray &bytes, std::chrono::milliseconds delay)
{
    // The rate is stored with the bytes, so a later change of the box's rate does not affect what
    // it has already sent.
    if (!bytes.isEmpty())
        m_output.push_back({std::chrono::steady_clock::now() + delay, bytes, m_boxHigh});
}

void TFakeBox::Write(const uint8_t *data, int size)
{
    std::lock_guard lock(m_mutex);
    // Bytes the box cannot hear at its present rate are lost and never reach the scanner.
    if (!Hears(m_boxHigh))
        return;
    m_input.append(reinterpret_cast<const char *>(data), size);
    ScanRequests();
}

void TFakeBox::ScanRequests()
{
    for (;;) {
        const int start = m_input.indexOf(static_cast<char>(kFrameStart));
        if (start < 0) {
            m_input.clear();
            return;
        }
        // Bytes ahead of the start marker are noise and go uncounted. From here on the marker is
        // at index 0, so both searches begin at 1.
        m_input.remove(0, start);
        const int end = m_input.indexOf(static_cast<char>(kFrameEnd), 1);
        const int nextStart = m_input.indexOf(static_cast<char>(kFrameStart), 1);
        if (nextStart >= 0 && (end < 0 || nextStart < end)) {
            // A new frame began before this one ended.
            ++m_badFrames;
            m_input.remove(0, nextStart);
            continue;
        }
        // The frame is incomplete; it stays in the buffer until a later Write brings the rest.
        if (end < 0)
            return;
        QByteArray plain;
        TSegment request;
        // Takes the bytes between the markers: with the end marker at index 9, the 8 bytes from 1
        // to 8.
        if (Unstuff(m_input.mid(1, end - 1), plain) && ParseRequest(plain, request))
            Answer(request);
        else
            ++m_badFrames;
        m_input.remove(0, end + 1);
    }
}

void TFakeBox::Answer(const TSegment &request)
{
    m_requests.push_back(request);
    const TJob job = JobOfLetter(request.Job, true);
    // Only the front step is considered, and jobNull there fits every job. If it does not fit, it
    // stays in place and the standing replies are tried.
    if (!m_steps.empty() && (m_steps.front().Job == jobNull || m_steps.front().Job == job)) {
        const TStep step = std::move(m_steps.front());
        // Removed before its maker runs, so the maker can script further steps.
        m_steps.pop_front();
        Queue(step.Maker(*this, request), step.Delay);
        return;
    }
    const auto standing = m_standing.find(job);
    if (standing != m_standing.end()) {
        Queue(standing->second(*this, request), {});
        return;
    }
    ++m_unexpected;
}

int TFakeBox::Read(uint8_t *data, int max)
{
    std::lock_guard lock(m_mutex);
    RunDueMakers();
    const auto now = std::chrono::steady_clock::now();
    int count = 0;
    // Order counts before due time: a chunk due at once waits behind a front chunk due in 100 ms,
    // as it would on a real line.
    while (count < max && !m_output.empty() && m_output.front().Due <= now) {
        // A chunk sent at a rate the line does not hear is dropped whole, without adding to the
        // count.
        if (!Hears(m_output.front().HighRate)) {
            m_output.pop_front();
            continue;
        }
        QByteArray &front = m_output.front().Bytes;
        const int n = std::min<int>(max - count, front.size());
        std::copy_n(front.constData(), n, data + count);
        count += n;
        // What did not fit stays at the front: of 10 bytes read with max 4, the next call finds 6.
        front.remove(0, n);
        if (front.isEmpty())
            m_output.pop_front();
    }
    return count;
}

int TFakeBox::Purge()
{
    std::vector<uint8_t> scratch(4096);
    int total = 0;
    // Stops at the first empty read, so chunks that are not yet due survive.
    while (const int n = Read(scratch.data(), static_cast<int>(scratch.size())))
        total += n;
    return total;
}

int TFakeBox::NextDueInMs()
{
    std::lock_guard lock(m_mutex);
    // Due makers run first, so that the replies they queue are counted in the wait.
    RunDueMakers();
    std::optional<std::chrono::steady_clock::time_point> due;
    if (!m_output.empty())
        due = m_output.front().Due;
    // The earlier of the front chunk and the first maker decides; with neither the result is -1.
    // Parts of a millisecond are cut off, and an overdue time gives 0.
    if (!m_later.empty() && (!due || m_later.begin()->first < *due))
        due = m_later.begin()->first;
    if (!due)
        return -1;
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

std::vector<TSegment> TFakeBox::Requests()
{
    std::lock_guard lock(m_mutex);
    // A copy made under the lock, so callers can go through it while requests keep arriving.
    return m_requests;
}

std::vector<TSegment> TFakeBox::Requests(TJob job)
{
    std::vector<TSegment> found;
    for (const TSegment &request : Requests())
        if (request.Job == RequestLetter(job))
            found.push_back(request);
    return found;
}

int TFakeBox::Unexpected()
{
    std::lock_guard lock(m_mutex);
    return m_unexpected;
}

int TFakeBox::BadFrames()
{
    std::lock_guard lock(m_mutex);
    return m_badFrames;
}

int TFakeBox::Pending()
{
    std::lock_guard lock(m_mutex);
    // Steps not yet used up; 0 means the whole script was played.
    return static_cast<int>(m_steps.size());
}
