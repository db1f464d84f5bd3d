#include "foundation/base/Versions.h"

#include "foundation/base/Exceptions.h"

#include <QFile>
#include <QtEndian>

#include <link.h>

#include <utility>

namespace {

// The section that morv_version_resource() puts into a module: the version's more significant
// 32-bit half (Major << 16 | Minor) and then its less significant half (Revis << 16 | Build), both
// little-endian.
constexpr char VersionSection[] = ".morv_version";
constexpr qsizetype VersionSize = 8;

// Reads the leading decimal digits of text; no digits give 0. The parts are 16-bit, so a larger
// number is a range error rather than a silently cut version.
std::uint16_t LeadingNumber(QStringView text)
{
    std::uint32_t value = 0;
    for (const QChar ch : text) {
        if (!ch.isDigit() || ch.unicode() > 0x7F)
            break;
        value = value * 10 + (ch.unicode() - u'0');
        if (value > 0xFFFF)
            throw ERangeError();
    }
    return static_cast<std::uint16_t>(value);
}

// Each part after a dot is read from at most five characters.
std::uint16_t NumberAfterDot(const QString &text, qsizetype dot)
{
    return LeadingNumber(QStringView(text).mid(dot + 1, 5));
}

template <typename T>
bool ReadLE(const QByteArray &bytes, quint64 offset, T &value)
{
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T))
        return false;
    value = qFromLittleEndian<T>(bytes.constData() + offset);
    return true;
}

// Finds the version section in a 64-bit little-endian ELF file. Every offset and count is checked
// against the file's size before use: the file may be anything.
bool VersionFromElf(const QByteArray &elf, TVersion &version)
{
    if (elf.size() < 64 ||
        !elf.startsWith("\x7F"
                        "ELF") ||
        elf[4] != 2 || elf[5] != 1)
        return false;
    quint64 sectionTable = 0;
    quint16 entrySize = 0, count = 0, namesIndex = 0;
    if (!ReadLE(elf, 0x28, sectionTable) || !ReadLE(elf, 0x3A, entrySize) || !ReadLE(elf, 0x3C, count) ||
        !ReadLE(elf, 0x3E, namesIndex) || entrySize < 64 || namesIndex >= count)
        return false;
    const auto header = [&](quint16 index) { return sectionTable + quint64(index) * entrySize; };
    quint64 namesOffset = 0, namesSize = 0;
    if (!ReadLE(elf, header(namesIndex) + 0x18, namesOffset) ||
        !ReadLE(elf, header(namesIndex) + 0x20, namesSize) || namesOffset > quint64(elf.size()) ||
        quint64(elf.size()) - namesOffset < namesSize)
        return false;
    const QByteArrayView names(elf.constData() + namesOffset, qsizetype(namesSize));
    for (quint16 i = 0; i < count; ++i) {
        quint32 nameOffset = 0;
        quint64 offset = 0, size = 0;
        if (!ReadLE(elf, header(i), nameOffset) || !ReadLE(elf, header(i) + 0x18, offset) ||
            !ReadLE(elf, header(i) + 0x20, size))
            return false;
        if (nameOffset >= names.size() || size != VersionSize)
            continue;
        const QByteArrayView rest = names.sliced(nameOffset);
        const qsizetype end = rest.indexOf('\0');
        if (end < 0 || rest.first(end) != QByteArrayView(VersionSection))
            continue;
        quint32 high = 0, low = 0;
        if (!ReadLE(elf, offset, high) || !ReadLE(elf, offset + 4, low))
            return false;
        version = {quint16(high >> 16), quint16(high & 0xFFFF), quint16(low >> 16), quint16(low & 0xFFFF)};
        return true;
    }
    return false;
}

// The file of the module whose mapped segments contain address; the executable itself is listed
// without a name and found through /proc.
QString ModuleFileOf(const void *address)
{
    struct Search
    {
        quintptr address;
        QString path;
    } search{reinterpret_cast<quintptr>(address), {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                const quintptr start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && s->address >= start &&
                    s->address < start + segment.p_memsz) {
                    s->path = info->dlpi_name && *info->dlpi_name ? QFile::decodeName(info->dlpi_name)
                                                                  : QStringLiteral("/proc/self/exe");
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.path;
}

const char ModuleAnchor = 0;

bool ReadVersionFile(const QString &path, TVersion &version)
{
    version = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const uchar *mapped = file.map(0, file.size());
    const QByteArray bytes =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size())
               : file.readAll();
    return VersionFromElf(bytes, version);
}

QString LongText(const TVersion &version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.Major)
        .arg(version.Minor, 2, 10, QLatin1Char('0'))
        .arg(version.Revis)
        .arg(version.Build);
}

QString ShortText(const TVersion &version)
{
    return QStringLiteral("%1.%2.%3")
        .arg(version.Major)
        .arg(version.Minor, 2, 10, QLatin1Char('0'))
        .arg(version.Build);
}

} // namespace

QString VersionToStr(const TVersion &version)
{
    return version.Revis != 0 ? LongText(version) : ShortText(version);
}

void StrToVersion(const QString &text, TVersion &version)
{
    version = {};
    if (text.isEmpty())
        return;
    QStringView rest(text);
    while (!rest.isEmpty() && rest.front() == QLatin1Char(' '))
        rest = rest.sliced(1);
    version.Major = LeadingNumber(rest);
    const qsizetype first = text.indexOf(QLatin1Char('.'));
    if (first < 0)
        return;
    version.Minor = NumberAfterDot(text, first);
    const qsizetype second = text.indexOf(QLatin1Char('.'), first + 1);
    if (second < 0)
        return;
    const std::uint16_t third = NumberAfterDot(text, second);
    const qsizetype fourth = text.indexOf(QLatin1Char('.'), second + 1);
    if (fourth < 0) {
        version.Build = third;
        return;
    }
    version.Revis = third;
    version.Build = NumberAfterDot(text, fourth);
}

bool ReadModuleVersion(const QString &modulePath, TVersion &version)
{
    if (modulePath.isEmpty()) {
        // Reading a version maps the whole file and walks its sections, and some callers ask on every
        // run of their work; the running program's image cannot change, so it is read once.
        static const auto own = [] {
            TVersion read;
            const bool found = ReadVersionFile(QStringLiteral("/proc/self/exe"), read);
            return std::pair{found, read};
        }();
        version = own.second;
        return own.first;
    }
    return ReadVersionFile(modulePath, version);
}

QString GetFileVersionText(const QString &modulePath)
{
    TVersion version;
    return ReadModuleVersion(modulePath, version) ? LongText(version) : QString();
}

QString GetShortVersionText(const QString &modulePath)
{
    TVersion version;
    return ReadModuleVersion(modulePath, version) ? ShortText(version) : QString();
}

extern "C" void GetFileVersion(TVersion *version)
{
    if (!version)
        return;
    ReadModuleVersion(ModuleFileOf(&ModuleAnchor), *version);
}
