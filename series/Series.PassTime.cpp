/*
 * Finds a free whole second for a pass: a view filtered by time is queried for one second after
 * another until no pass but the given one is found there.
 */
#include "series/Series.PassTime.h"

#include "database/Data.DataSets.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.CopyFactory.h"

TSchemaViewFactory::TViewSpec PassTimeView()
{
    return TSchemaViewFactory::Build(
        TSchemaViewFactory::Select(sfcPrimary), lmNone,
        TSchemaViewFactory::TWhereSpec(
            TSchemaViewFactory::TBuildProc([](const TSchemaView &source, TSchemaView &target) {
                TSchemaCopyFactory::AddWhere(FindColumnByClass(&source, fcTime), coEQ, &target);
            })));
}

QDateTime FreePassTime(TSchemaDataSet &passesAtTime, int pass, const QDateTime &wanted)
{
    // The milliseconds are cut off, not rounded: 10:15:07.480 becomes 10:15:07.000.
    QDateTime time = wanted.addMSecs(-wanted.time().msec());
    for (;;) {
        bool taken = false;
        passesAtTime.SetParameter(fcTime, time);
        passesAtTime.GetRecords([&](TSchemaDataSet &other) { taken = taken || other.GetLocation() != pass; });
        if (!taken)
            return time;
        // Another pass at 10:15:07 sends the search on to 10:15:08.
        time = time.addSecs(1);
    }
}
