/*
 * Reads and writes files made of tagged chunks: first a 32-byte header with kind and format
 * version, then the common chunks and those of the derived class, at the end a checksum and an end
 * tag. Derived classes join in through WriteTags and ReadTag. Reading reports its outcome in
 * FLoadError, but a data file that is too old throws. AfterLoad brings the rule data of older
 * files to the present layout.
 */
#include "measurement/Files.Basic.Tag.h"

#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Init.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Files.Basic.Tag", text);
}

// Characters 23 to 32 of the header: the format version with its trailing blanks.
constexpr int VersionStart = 22;
constexpr int VersionLength = 10;
// Characters 1 to 20 name the kind of file.
constexpr int KindLength = 20;

QByteArray InfoBytes(const TVersion &version)
{
    QByteArray bytes(8, '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(bytes.data());
    qToLittleEndian(version.Major, p);
    qToLittleEndian(version.Minor, p + 2);
    qToLittleEndian(version.Revis, p + 4);
    qToLittleEndian(version.Build, p + 6);
    return bytes;
}

void ReadSync(TTagFileReader &reader, TSyncInfo &info)
{
    // Filled with the present values first, so a chunk shorter than 8 bytes leaves the rest as it
    // was.
    QByteArray bytes = TTagBaseFile::SyncBytes(info);
    auto *p = reinterpret_cast<std::uint8_t *>(bytes.data());
    const std::int64_t count = reader.Load(p, bytes.size());
    info.DataSet = qFromLittleEndian<std::int32_t>(p);
    // A mode beyond the last known one becomes smNone instead of an invalid enum value.
    info.SyncMode = p[4] <= smUnSync ? static_cast<TSyncMode>(p[4]) : smNone;
    // Older files stored only the data-set key.
    if (count == 4 && info.DataSet != 0)
        info.SyncMode = smDataBase;
}

void ReadInfo(TTagFileReader &reader, TVersion &version)
{
    QByteArray bytes = InfoBytes(version);
    // Stays valid across the call of data() below, because bytes is not shared and so does not
    // detach.
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    reader.Load(bytes.data(), bytes.size());
    version = {qFromLittleEndian<std::uint16_t>(p), qFromLittleEndian<std::uint16_t>(p + 2),
               qFromLittleEndian<std::uint16_t>(p + 4), qFromLittleEndian<std::uint16_t>(p + 6)};
}

} // namespace

TTagBaseFile::TTagBaseFile(TRichtlinie standard, TFileType fileType) : TQzFile(standard), FFileType(fileType)
{}

// ReadFormat cuts these texts by position, so each must keep 32 bytes with the version from index
// 22 on: "Morvellant Data File" is the kind, "1.07.04" with three blanks the version.
QByteArray TTagBaseFile::Header(TFileType fileType)
{
    return fileType == ftVorlage ? QByteArrayLiteral("Morvellant Template  V1.00.02   ")
                                 : QByteArrayLiteral("Morvellant Data File V1.07.04   ");
}

QByteArray TTagBaseFile::SyncBytes(const TSyncInfo &info)
{
    QByteArray bytes(8, '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(bytes.data());
    qToLittleEndian(info.DataSet, p);
    p[4] = static_cast<std::uint8_t>(info.SyncMode);
    return bytes;
}

void TTagBaseFile::WriteTags(TTagFileWriter &)
{}

// True means that the derived class has consumed the chunk; ReadChunks then leaves it alone.
bool TTagBaseFile::ReadTag(TTagFileReader &)
{
    return false;
}

void TTagBaseFile::WriteFormat(const QString &fileName)
{
    // The file is stamped with the running program's version, and FFileInfo describes the new file
    // from here on.
    FFileInfo.AppVers = FFileInfo.QzVers;
    const QByteArray header = Header(FFileType);
    FFileInfo.FileVers = QString::fromLatin1(header.mid(VersionStart, VersionLength));
    TTagFileWriter writer(fileName, std::make_unique<TCheckSum>());
    writer.Save(tagQZDF, header);
    writer.Save(tagSync, SyncBytes(FFileInfo.SyncInfo));
    writer.Save(tagInfo, InfoBytes(FFileInfo.AppVers));
    writer.SaveAnsiStr(tagUser, FFileInfo.FileUser);
    WriteTags(writer);
    WriteChecksum(writer);
    writer.Commit();
}

void TTagBaseFile::WriteChecksum(TTagFileWriter &writer)
{
    std::uint8_t sum[8];
    // Taken before its own chunk is saved, so the sum cannot include itself. The writer must have
    // been created with a checksum.
    qToLittleEndian(writer.Checksum()->Value(), sum);
    writer.Save(tagCS, sizeof sum, sum);
    const char end[4] = {};
    writer.Save(tagEnd, sizeof end, end);
}

void TTagBaseFile::ReadFormat(const QString &fileName)
{
    // The early returns below thus report a wrong format, unless VersionAccepted sets a more exact
    // reason.
    FLoadError = leFormat;
    TTagFileReader reader(fileName, FNoCheckCS ? nullptr : std::make_unique<TCheckSum>());
    TTag first = tagNone;
    try {
        if (!reader.Eof())
            first = reader.LoadTag();
    } catch (const Exception &) {
        // A first chunk that cannot be a chunk: not a file of this kind.
        return;
    }
    QByteArray header(32, '\0');
    if (first != tagQZDF || reader.Load(header.data(), header.size()) != header.size() ||
        header.left(KindLength) != Header(FFileType).left(KindLength))
        return;
    FFileInfo.FileVers = Win1252ToString(header.mid(VersionStart, VersionLength));
    if (!VersionAccepted())
        return;
    FLoadError = leOk;
    ReadChunks(reader);
    // A failure found in the chunks is kept; the hints at a newer program are given only for a
    // file that otherwise read well.
    if (FLoadError == leOk) {
        if (reader.Large())
            FLoadError = leNewer;
        else if (reader.Omitted())
            FLoadError = leNewer2;
    }
}

// Versions compare as text, which works because their parts have fixed widths with leading zeros.
// The trailing blanks do no harm: "1.05.05" with blanks sorts after the bare "1.05.05" and is
// accepted. Templates pass from 1.00.01 to below 1.01.00, data files from 1.05.05 to below
// 1.08.00.
bool TTagBaseFile::VersionAccepted()
{
    if (HasDebugFlag(debugAlleVersionenZulässig))
        return true;
    const QString &version = FFileInfo.FileVers;
    if (FFileType == ftVorlage) {
        if (version < QLatin1String("1.00.01"))
            FLoadError = leToOld;
        else if (version >= QLatin1String("1.01.00"))
            FLoadError = leToNew;
        else
            return true;
        return false;
    }
    if (version < QLatin1String("1.05.05"))
        throw EMorvellant(tr("Das Dateiformat ist nicht mehr kompatibel."));
    if (version >= QLatin1String("1.08.00")) {
        FLoadError = leToNew;
        return false;
    }
    return true;
}

void TTagBaseFile::ReadChunks(TTagFileReader &reader)
{
    TTag tag = tagNone;
    while (tag != tagEnd && tag != tagNext && !reader.Eof()) {
        tag = reader.LoadTag();
        // Asked first, so a derived class can also take over a common tag.
        if (ReadTag(reader))
            continue;
        switch (tag) {
        case tagSync:
            ReadSync(reader, FFileInfo.SyncInfo);
            break;
        case tagInfo:
            ReadInfo(reader, FFileInfo.AppVers);
            FFileInfo.FileApp = QStringLiteral("Morvellant");
            break;
        case tagUser:
            FFileInfo.FileUser = reader.LoadAnsiStr();
            break;
        case tagEnd:
            break;
        case tagCS:
            ReadChecksum(reader);
            break;
        default:
            // Skipping an unknown chunk keeps the reader at a chunk's start, so the rest of the
            // file can still be read.
            reader.Skip();
            break;
        }
    }
    // A file cut where a chunk ends reads without fault; only the missing end tells.
    if (tag != tagEnd && tag != tagNext && FLoadError == leOk)
        FLoadError = leCheck;
}

void TTagBaseFile::ReadChecksum(TTagFileReader &reader)
{
    std::uint8_t stored[8] = {};
    if (!reader.Checksum()) {
        // Read without checksum: the stored sum is no chunk of a newer program.
        reader.Load(stored, sizeof stored);
        return;
    }
    // Taken before the stored sum is loaded, just as WriteChecksum takes it before saving.
    const std::int64_t sum = reader.Checksum()->Value();
    reader.Load(stored, sizeof stored);
    if (qFromLittleEndian<std::int64_t>(stored) != sum && !HasDebugFlag(debugChecksummeIgnorieren))
        FLoadError = leCheck;
}

void TTagBaseFile::AfterLoad()
{
    TRule &rule = *FRule;
    const QString &version = FFileInfo.FileVers;
    // Older files with a zero limit that is not automatic get the standard's default. In a file of
    // 1.07.04 a zero is kept as it is.
    if (version < QLatin1String("1.07.04") && !rule.Limit.Bas.Fauto2 && rule.Limit.Bas.Fmax2 == 0.0)
        rule.Limit.Bas.Fmax2 = DefaultLimits(rule.Richtlinie()).Bas.Fmax2;
    // Files before 1.07.05 kept the summary in item 4. Files written now carry the version 1.07.04
    // too, but store their summary as item 0: only a file without one has the old layout.
    if (version < QLatin1String("1.07.05") && rule.Res[4].Exists && !rule.Res[0].Exists) {
        rule.Res[0] = rule.Res[4];
        rule.Res[4].Exists = false;
    }
    // A negative kind means that the file set none; the first sensor's result supplies it.
    if (rule.MeasKind() < 0)
        rule.SetMeasKind(rule.Sen[0].Ergebnis.Messtyp.Messart);
    // Called last, so the base class works on the converted rule.
    TQzFile::AfterLoad();
}
