#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace Local {

// The resource texts that the localisation tool gave, by identifier. A text is recognised by identity,
// not by its wording: an element that shows a text from this table holds the very string (the same
// shared data) that the table holds, so two resources with the same wording stay apart. Main thread
// only.
class TResStrings
{
public:
    // The identifiers a resource string of the program can have: a string resource is numbered with
    // 16 bits, 0 standing for none.
    static constexpr int FirstResId = 1;
    static constexpr int LastResId = 0xFFFF;

    // Identifier 0 is ignored; one outside FirstResId to LastResId is refused with a line in the log.
    // New wording for a known identifier becomes current and the old string is kept as a former text of
    // it; the same wording leaves the entry as it was. Identifiers never given read as empty texts, and
    // only those given take memory. True when the table holds a text for resId afterwards.
    bool Insert(int resId, const QString &resString);
    // The current text; empty for an identifier never given.
    QString Find(int resId) const;
    // The identifier whose current or former text is that very string, the lowest when several are;
    // 0 when none is, or for an empty text.
    int FindResId(const QString &resStr) const;
    void Clear();

private:
    struct TEntry
    {
        QString Text;
        // Made on the first change of the entry.
        std::unique_ptr<QStringList> Former;
    };

    std::map<int, TEntry> FList;
};

} // namespace Local
