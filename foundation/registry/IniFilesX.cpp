/*
 * Keeps an INI file in memory as an ordered list of sections, each holding its raw text lines, and
 * answers reads and edits from that list. The constructor loads the file through SetText. The
 * integer and boolean accessors go through ReadString and WriteString, which locate a section with
 * Find and a line with KeyLine, both ignoring case. Edits change the list alone and reach the disk
 * when UpdateFile writes out Text.
 */
#include "foundation/registry/IniFilesX.h"

#include "foundation/base/DeviceWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace {

// The part before the first equals sign, so "a=b=c" has the key "a". A line without one is its own
// key. Spaces before the sign stay part of the key.
QString KeyOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.left(equals);
}

} // namespace

TIniFileX::TIniFileX(const QString &fileName, const QString &filter, bool oneSect)
    : m_fileName(fileName), m_oneSect(oneSect)
{
    m_filter = filter.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // FilterName does a binary search with this same case-insensitive order, so both comparisons
    // must change together.
    std::sort(m_filter.begin(), m_filter.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // A file that cannot be opened raises nothing here and leaves the object without sections.
    QFile file(fileName);
    if (!fileName.isEmpty() && file.open(QIODevice::ReadOnly))
        SetText(QString::fromUtf8(file.readAll()));
}

QString TIniFileX::Text() const
{
    QString text;
    for (const TSection &section : m_sections) {
        text += QLatin1Char('[') + section.Name + QStringLiteral("]\n");
        for (const QString &line : section.Lines)
            text += line + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

// Replaces the whole content. Blank lines and lines before the first section header are dropped,
// so they do not come back from Text. Trimming also removes the carriage return of Windows line
// ends.
void TIniFileX::SetText(const QString &text)
{
    m_sections.clear();
    // Lines of a section that appears twice join the first one.
    TSection *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2);
            current = Find(name);
            if (!current)
                current = &m_sections.emplace_back(TSection{name, {}});
        } else if (!line.isEmpty() && current) {
            current->Lines << line;
        }
    }
}

const TIniFileX::TSection *TIniFileX::Find(const QString &section) const
{
    const auto found = std::find_if(m_sections.begin(), m_sections.end(), [&](const TSection &s) {
        return s.Name.compare(section, Qt::CaseInsensitive) == 0;
    });
    return found == m_sections.end() ? nullptr : &*found;
}

TIniFileX::TSection *TIniFileX::Find(const QString &section)
{
    // Without as_const this would pick the non-const overload and call itself forever. Casting the
    // const away is valid because this object is not const here.
    return const_cast<TSection *>(std::as_const(*this).Find(section));
}

qsizetype TIniFileX::KeyLine(const TSection &section, const QString &ident)
{
    for (qsizetype i = 0; i < section.Lines.size(); ++i)
        if (KeyOf(section.Lines[i]).compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFileX::ReadString(const QString &section, const QString &ident, const QString &dflt) const
{
    const TSection *found = Find(section);
    const qsizetype line = found ? KeyLine(*found, ident) : -1;
    if (line < 0)
        return dflt;
    const QString &text = found->Lines[line];
    // For a line without an equals sign indexOf gives -1, so mid starts at 0 and the whole line is
    // the value.
    return text.mid(text.indexOf(QLatin1Char('=')) + 1);
}

// Creates a missing section at the end of the list and a missing key at the end of its section. An
// existing line keeps its place but takes the key spelling of ident.
void TIniFileX::WriteString(const QString &section, const QString &ident, const QString &value)
{
    TSection *found = Find(section);
    if (!found)
        found = &m_sections.emplace_back(TSection{section, {}});
    const QString text = ident + QLatin1Char('=') + value;
    const qsizetype line = KeyLine(*found, ident);
    if (line < 0)
        found->Lines << text;
    else
        found->Lines[line] = text;
}

qint32 TIniFileX::ReadInteger(const QString &section, const QString &ident, qint32 dflt) const
{
    bool ok = false;
    const qint32 value = ReadString(section, ident, QString()).trimmed().toInt(&ok, 10);
    // Text that is empty, not decimal or beyond 32 bits gives the default: " 42 " reads as 42,
    // "0x10" as dflt.
    return ok ? value : dflt;
}

void TIniFileX::WriteInteger(const QString &section, const QString &ident, qint32 value)
{
    WriteString(section, ident, QString::number(value));
}

bool TIniFileX::ReadBool(const QString &section, const QString &ident, bool dflt) const
{
    const QString text = ReadString(section, ident, QString());
    if (text.isEmpty())
        return dflt;
    // The first character alone decides, in either case, so the "True" and "False" of WriteBool
    // read back correctly.
    const QChar first = text.front().toUpper();
    if (QStringLiteral("1JTWY").contains(first))
        return true;
    if (QStringLiteral("0FN").contains(first))
        return false;
    return dflt;
}

void TIniFileX::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TIniFileX::SectionExists(const QString &section) const
{
    return Find(section) != nullptr;
}

bool TIniFileX::ValueExists(const QString &section, const QString &ident) const
{
    const TSection *found = Find(section);
    return found && KeyLine(*found, ident) >= 0;
}

QStringList TIniFileX::ReadSections() const
{
    QStringList names;
    for (const TSection &section : m_sections)
        names << section.Name;
    return names;
}

QStringList TIniFileX::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const TSection *found = Find(section))
        for (const QString &line : found->Lines)
            keys << KeyOf(line);
    return keys;
}

void TIniFileX::EraseSection(const QString &section)
{
    // Unlike Find, which stops at the first match, this removes every section of that name.
    std::erase_if(m_sections,
                  [&](const TSection &s) { return s.Name.compare(section, Qt::CaseInsensitive) == 0; });
}

void TIniFileX::DeleteKey(const QString &section, const QString &ident)
{
    TSection *found = Find(section);
    const qsizetype line = found ? KeyLine(*found, ident) : -1;
    if (line >= 0)
        found->Lines.removeAt(line);
}

bool TIniFileX::RenameSection(const QString &section, const QString &newName)
{
    TSection *found = Find(section);
    if (!found)
        return false;
    found->Name = newName;
    return true;
}

// Strips a filter entry that starts the name. upper_bound finds the first entry sorting after the
// name, and the entry just before it is the one candidate tested. With the filter "App,Net",
// "NetPort" sorts after both, so "Net" is tested and "Port" returned. The search ignores case but
// the prefix test does not: "netPort" comes back unchanged.
QString TIniFileX::FilterName(const QString &name) const
{
    const auto after =
        std::upper_bound(m_filter.begin(), m_filter.end(), name, [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    if (after == m_filter.begin())
        return name;
    const QString &entry = *std::prev(after);
    return name.startsWith(entry, Qt::CaseSensitive) ? name.mid(entry.size()) : name;
}

void TIniFileX::UpdateFile() const
{
    QSaveFile file(m_fileName);
    // Unbuffered, and every byte counted: a buffered QSaveFile loses the error of its last flush (a
    // full disk) and commits the cut file over the old one.
    const QByteArray bytes = Text().toUtf8();
    // The order matters: commit replaces the old file, so it runs only once every byte is written.
    // After an earlier failure the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteAll(file, bytes) || !file.commit())
        throw Exception(
            QCoreApplication::translate("IniFilesX", "Die Datei '%1' kann nicht geschrieben werden: %2")
                .arg(m_fileName, file.errorString()));
}
