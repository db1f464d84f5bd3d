// A series takes measurement files from any folder (the tagged form ".qzd" when the bytes start as a
// tagged file does, else the XML form ".qzdx") and writes the series into them. Any bytes loaded as a
// measurement of a series must end in a loaded item or the load state of a bad file, never a crash, a
// leak or undefined behaviour; every property the series' lists show must read, and a loaded item must
// validate and synchronise in express mode with its point's rule, and load again as the series' file
// (or, where its chunks cannot take the series, fail with the file's own error and load as before).
#include "foundation/base/Exceptions.h"
#include "fuzz/FuzzEnvironment.h"
#include "measurement/Rule.Classes.h"
#include "series/Series.Mess.h"
#include "series/tests/SeriesSample.h"

#include <QMetaProperty>

#include <cstdint>

namespace {

// Every published property, as the lists and the list cursor read them by name.
void ReadProperties(TSyncItem &item)
{
    const QMetaObject &meta = TSyncItem::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        (void)meta.property(i).readOnGadget(&item);
}

// An item of the file validated in express mode against a point of its own standard and kind.
PSyncItem Validated(const QString &path, TSyncList &list)
{
    PSyncItem item = TSyncItem::CreateAndLoad(path);
    ReadProperties(*item);
    if (item->LoadState() == TSyncItem::lsOk) {
        const PRule &rule = item->SyncFile()->GetRule();
        item->ValidateSync(TState::sOk, item->Richtlinie(), list, 0, rule ? rule->MeasKind() : -1, smExpress);
    }
    return item;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bool tagged = size >= 2 && data[0] == 'Q' && data[1] == 'Z';
    const QString path = FuzzWorkPath(tagged ? QStringLiteral("input.qzd") : QStringLiteral("input.qzdx"));
    if (!FuzzInputFile(path, data, size))
        return 0;
    TSyncList list;
    PSyncItem item = Validated(path, list);
    if (item->LoadState() != TSyncItem::lsOk || !item->SyncFile()->GetRule())
        return 0;
    const TRule &rule = *item->SyncFile()->GetRule();
    const TSyncContext context;
    // Writing the series into a file whose chunks cannot take it ends in the file's own error, and
    // the file stays as it was.
    try {
        item->Synchronisierung(SeriesRule(rule.Richtlinie(), rule.MeasKind()), smExpress, false, 0, context);
    } catch (const EMorvellant &) {
        FuzzCheck(Validated(path, list)->LoadState() == TSyncItem::lsOk);
        return 0;
    }
    ReadProperties(*item);
    const PSyncItem again = Validated(path, list);
    FuzzCheck(again->LoadState() == TSyncItem::lsOk);
    // Synchronised (not refused as not ready, nor kept by a failed re-evaluation): the file is the
    // express series' now.
    if (item->SyncState() == TSyncState::ssDone)
        FuzzCheck(again->SyncState() == TSyncState::ssCurrent);
    return 0;
}
