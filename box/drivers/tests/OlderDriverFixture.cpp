/*
 * Puts the older box's driver on a conversation with a fake box and turns the recorded requests
 * into something tests can compare. Connect brings the slot online, Mark notes a position in the
 * request list, and the Since methods return what came after it. The access code setting and the
 * direct access reply are built here as well.
 */
#include "box/drivers/tests/OlderDriverFixture.h"

#include "box/drivers/Sensor.AccessCode.h"
#include "foundation/registry/Registry.h"
#include "measurement/Rule.BoxStandards.h"

namespace {
std::vector<TKonfigWrite> WritesOf(const std::vector<TSegment> &requests)
{
    std::vector<TKonfigWrite> writes;
    for (const TSegment &request : requests) {
        const uint8_t op = request.Dat[0];
        if (request.Job != RequestLetter(jobKonfig) || (op != opSetzen && op != opSchreiben))
            continue;
        // The first three bytes are operation, parameter and index, and the rest is the value: a
        // Len of 5 leaves two value bytes.
        writes.push_back(
            {op, request.Dat[1], request.Dat[2],
             QByteArray(reinterpret_cast<const char *>(request.Dat.data()) + 3, request.Len - 3)});
    }
    return writes;
}
} // namespace

TAccessCodeSetting::TAccessCodeSetting(const QString &code)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(AccessCodeKey(), true))
        reg.WriteString(AccessCodeValue(), code);
}

TAccessCodeSetting::~TAccessCodeSetting()
{
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // The whole key is deleted and no earlier value restored, so two of these objects must not
    // overlap.
    reg.DeleteKey(AccessCodeKey());
}

QByteArray DirektReply(TOp op, const TDirekt &direkt, int dataBytes)
{
    // The complete record is serialised and then cut: with a seven-byte address and dataBytes 3,
    // 11 bytes remain.
    return (QByteArray(1, char(op)) + RecordBytes(direkt)).left(1 + int(TAdresse::Size) + dataBytes);
}

OlderDriver::OlderDriver()
{
    // The driver factory tells the conversation which model family the slot expects.
    comm.SetSensorType(btOTR2);
    driver = std::make_unique<TSensorOTR2>(comm, snMain, TDriverSetup{BoxStandardFamilyOf, {}});
}

OlderDriver::~OlderDriver()
{
    // The driver was built on comm, so it goes first, while comm, the line and the box still
    // exist.
    driver.reset();
}

void OlderDriver::Connect(uint16_t build, uint16_t idNr)
{
    // The version must be set before opening, because connecting reads it.
    older.SetVersion(build, idNr);
    comm.Open();
    // A failed ASSERT leaves only Connect; the calling test carries on.
    ASSERT_EQ(comm.Connected(), cReady);
    comm.Ticker();
    ASSERT_TRUE(comm.Online());
}

void OlderDriver::Tick()
{
    comm.Ticker();
}

std::vector<TKonfigWrite> OlderDriver::KonfigWrites()
{
    return WritesOf(box.Requests());
}

int OlderDriver::KonfigReads()
{
    int reads = 0;
    for (const TSegment &request : box.Requests(jobKonfig))
        reads += request.Dat[0] == opLesen ? 1 : 0;
    return reads;
}

int OlderDriver::Mark()
{
    // Nothing is erased in the box; the mark is just the number of requests so far.
    return static_cast<int>(box.Requests().size());
}

std::vector<TSegment> OlderDriver::RequestsSince(int mark)
{
    // Both iterators must come from the same vector, hence the local copy. With mark 5 and eight
    // requests, the last three are returned.
    const std::vector<TSegment> all = box.Requests();
    return {all.begin() + mark, all.end()};
}

std::vector<TKonfigWrite> OlderDriver::KonfigWritesSince(int mark)
{
    return WritesOf(RequestsSince(mark));
}
