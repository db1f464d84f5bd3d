/*
 * Builds table entries for the tests by writing named fields through a one-record TTocCursor, so
 * the columns alone decide where each value's bytes go.
 */
#include "servicetools/tests/TocEntries.h"

TFields Stored(std::int64_t data, std::int64_t length0, std::int64_t length1)
{
    return {{"Id.Num", 1},      {"Clock.Year", 2024}, {"Clock.Month", 5},   {"Clock.Day", 6},
            {"Data", data},     {"Length0", length0}, {"Length1", length1}, {"Codec0", 2},
            {"Hardware", 0x14}, {"Result.Valid", 2},  {"Result.Rule", 3}};
}

QByteArray EntryBytes(const std::vector<TTocColumn> &columns, const TFields &fields)
{
    TTocCursor scratch(columns, EntrySize, 1);
    scratch.AddRecord(1, {});
    for (const auto &[name, value] : fields)
        scratch.SetFieldValue(name, qlonglong(value));
    // RecordBytes counts by position from 0, whereas the ID given to AddRecord was 1.
    return scratch.RecordBytes(0);
}

TDirekt Direct(const QByteArray &bytes)
{
    TDirekt direkt;
    direkt.Adresse.Laenge = uint16_t(bytes.size());
    direkt.SetBytes(bytes, 0);
    return direkt;
}
