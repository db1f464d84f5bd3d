#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

namespace Local {

// The resource texts that the localisation tool gave, by identifier. A text is recognised by identity,
// not by its wording: an element that shows a text from this table holds the very string (the same
// shared data) that the table holds, so two resources with the same wording stay apart. Main thread
// only.
class TResStrings
{
public:
    // Identifier 0 is ignored. New wording for a known identifier becomes current and the old string is
    // kept as a former text of it; the same wording leaves the entry as it was. The table grows without
    // gaps: identifiers between the old range and a new one hold empty texts.
    void Insert(int resId, const QString &resString);
    // The current text; empty outside the table.
    QString Find(int resId) const;
    // The identifier whose current or former text is that very string; 0 when none is, or for an empty
    // text.
    int FindResId(const QString &resStr) const;
    void Clear();

private:
    struct TEntry
    {
        QString Text;
        // Made on the first change of the entry.
        std::unique_ptr<QStringList> Former;
    };

    std::deque<TEntry> FList;
    int FFirstId = 0;
};

} // namespace Local
