/*
 * Repairs slot numbers in place in one ascending pass. A slot with Messung 0 is judged by its
 * neighbours, one with Messung 1 opens a run that is corrected as a whole, and higher values are
 * reached only through their run. If NextIdent throws, the repairs made so far remain in the
 * table.
 */
#include "box/protocol/Sensor.Slots.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Slots", text);
}

// Checks the range first, so callers may probe i - 1 or i + n freely. Ident 0 marks a free slot.
bool Occupied(const TBelegung &table, int count, int slot)
{
    return slot >= 0 && slot < count && table.Items[std::size_t(slot)].ID.Ident != 0;
}

uint8_t &IdentAt(TBelegung &table, int slot)
{
    return table.Items[std::size_t(slot)].ID.Ident;
}

// An Ident one above another; the box numbers them in a byte.
int NextIdent(int ident)
{
    // Wrapping 256 to a byte would give 0 and so mark the slot free.
    if (ident >= 255)
        throw ERangeError(
            Tr("Die Messungen im Speicher der Box sind nicht mehr zu nummerieren (Ident über 255)"));
    return ident + 1;
}

void SetIdent(TBelegung &table, int slot, int ident, const std::function<void(const QString &)> &log)
{
    uint8_t &current = IdentAt(table, slot);
    // A successor with Ident 1 yields 0, which would free the slot; the old number stays instead.
    if (ident == 0 || ident == current)
        return;
    // Logged before the assignment, as current refers to the table entry itself.
    log(QStringLiteral("Korrektur bei %1 für Ident %2 -> %3").arg(slot).arg(current).arg(ident));
    current = uint8_t(ident);
}

void CorrectSingle(TBelegung &table, int count, int i, const std::function<void(const QString &)> &log)
{
    const int c = IdentAt(table, i);
    if (Occupied(table, count, i - 1)) {
        const int previous = IdentAt(table, i - 1);
        // Gaps are allowed: after 5, a 9 stays, while a 5 or 3 becomes 6.
        if (c <= previous)
            SetIdent(table, i, NextIdent(previous), log);
    } else if (Occupied(table, count, i + 1)) {
        const int next = IdentAt(table, i + 1);
        if (c >= next)
            SetIdent(table, i, next - 1, log);
    }
}

void CorrectSequence(TBelegung &table, int count, int i, const std::function<void(const QString &)> &log)
{
    int n = 1;
    while (Occupied(table, count, i + n) && table.Items[std::size_t(i + n)].ID.Messung == n + 1)
        ++n;
    if (n < 2)
        return;
    const int c = IdentAt(table, i);
    // j counts the followers that share the first slot's Ident, a is the first differing Ident and
    // k its repeats. Both leave out their first carrier: 4,7,7,7 gives j=0, k=2 and picks 7;
    // 4,4,7,7 gives 1 and 1, a tie that the neighbours decide.
    int j = 0;
    int a = 0;
    int k = 0;
    for (int s = i + 1; s < i + n; ++s) {
        const int ident = IdentAt(table, s);
        if (ident == c)
            ++j;
        else if (a == 0)
            a = ident;
        else if (ident == a)
            ++k;
    }
    if (j >= n - 1)
        return;
    int t = c;
    if (j < k)
        t = a;
    else if (j == k) {
        if (Occupied(table, count, i - 1))
            t = NextIdent(IdentAt(table, i - 1));
        else if (Occupied(table, count, i + n))
            t = IdentAt(table, i + n) - 1;
    }
    if (t == 0)
        return;
    for (int s = i; s < i + n; ++s)
        SetIdent(table, s, t, log);
}
} // namespace

void CorrectSlots(TBelegung &table, int count, const std::function<void(const QString &line)> &log)
{
    count = std::min<int>(count, int(TBelegung::Count));
    for (int i = 0; i < count; ++i) {
        if (IdentAt(table, i) == 0)
            continue;
        const int messung = table.Items[std::size_t(i)].ID.Messung;
        if (messung == 0)
            CorrectSingle(table, count, i, log);
        else if (messung == 1)
            CorrectSequence(table, count, i, log);
    }
}
