#pragma once

#include "measurement/Files.Tags.h"
#include "measurement/Files.Types.h"

// What the tagged measurement file and the tagged test-series template share: the 32-byte header
// chunk with the kind of file and its format version, the version windows, the file-information
// chunks, the checksum, the reading loop and the upgrades of old files.

MORV_ENUM(TFileType, ftNormal, ftVorlage);

class TTagBaseFile : public TQzFile
{
public:
    explicit TTagBaseFile(TRichtlinie standard, TFileType fileType = ftNormal);

    // The header chunk of a kind of file: "Morvellant Data File V1.07.04   " (any type but a
    // template) or "Morvellant Template  V1.00.02   ".
    static QByteArray Header(TFileType fileType);
    // The Sync chunk: data-set key (32-bit), mode (one byte), three zero bytes.
    static QByteArray SyncBytes(const TSyncInfo &info);
    // Reading without checksum.
    void SetNoCheckCS(bool value) { FNoCheckCS = value; }

protected:
    // The chunks between the file information and the checksum.
    virtual void WriteTags(TTagFileWriter &writer);
    // Answers whether it consumed the current chunk.
    virtual bool ReadTag(TTagFileReader &reader);

    // The checksum chunk with the writer's sum so far, then the End chunk.
    static void WriteChecksum(TTagFileWriter &writer);

    void WriteFormat(const QString &fileName) override;
    void ReadFormat(const QString &fileName) override;
    // Upgrades of files older than 1.07.04 / 1.07.05, the measuring kind of the first box slot
    // where the rule has none, then the base steps.
    void AfterLoad() override;

    TFileType FFileType;
    bool FNoCheckCS = false;

private:
    void ReadChunks(TTagFileReader &reader);
    // Compares the stored sum with the reader's; a difference is leCheck.
    void ReadChecksum(TTagFileReader &reader);
    // Version window of the stored format version; false ends reading with the load error set.
    bool VersionAccepted();
};
