#pragma once

#include "foundation/base/Exceptions.h"

#include <QString>
#include <QStringList>
#include <vector>

// An ini file held in memory: sections of name=value lines, section and key names compared without
// regard to case. It can be handed around as text, renames sections, writes Booleans as words, and maps
// control names to keys through a list of name prefixes. Nothing reaches the disk before UpdateFile.
class TIniFileX
{
public:
    // Loads fileName when one is given and exists; filter is a comma-separated list of name prefixes
    // ("Edit,GroupBox,TabSheet") for FilterName. oneSect: see OneSect.
    explicit TIniFileX(const QString &fileName = QString(), const QString &filter = QString(),
                       bool oneSect = false);

    QString FileName() const { return m_fileName; }
    // The controls inside a container are stored in the container's own section instead of a section
    // named after the container (the storing of controls, in the user-interface layer, reads it).
    bool OneSect() const { return m_oneSect; }

    // The whole content, one line per entry, each section headed by "[name]" and followed by an empty
    // line. Setting it replaces the content; lines before the first section are dropped.
    QString Text() const;
    void SetText(const QString &text);

    QString ReadString(const QString &section, const QString &ident, const QString &dflt) const;
    void WriteString(const QString &section, const QString &ident, const QString &value);
    // A decimal integer; dflt when the entry is missing or no number.
    qint32 ReadInteger(const QString &section, const QString &ident, qint32 dflt) const;
    void WriteInteger(const QString &section, const QString &ident, qint32 value);
    // Missing or empty: dflt. First character 1, J, T, W or Y (either case): true; 0, F or N: false;
    // anything else: dflt.
    bool ReadBool(const QString &section, const QString &ident, bool dflt) const;
    // The word "True" or "False".
    void WriteBool(const QString &section, const QString &ident, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    QStringList ReadSections() const;
    // The key names of a section in their order.
    QStringList ReadSection(const QString &section) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);
    // Answers whether the section existed; then it is called newName.
    bool RenameSection(const QString &section, const QString &newName);

    // The key for a control name: the name without the filter entry it starts with, where that entry is
    // the last one (in sorted order) that does not sort after the name; otherwise the name itself.
    QString FilterName(const QString &name) const;

    // Writes the content to the file through a temporary file; raises Exception with a German message
    // when it cannot be written, leaving the old file as it was.
    void UpdateFile() const;

private:
    struct TSection
    {
        QString Name;
        QStringList Lines;
    };

    const TSection *Find(const QString &section) const;
    TSection *Find(const QString &section);
    static qsizetype KeyLine(const TSection &section, const QString &ident);

    QString m_fileName;
    QStringList m_filter;
    bool m_oneSect;
    std::vector<TSection> m_sections;
};
