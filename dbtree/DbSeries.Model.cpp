/*
 * Answers a series' questions about rules, locations and file passes from the result database. The
 * last rule and the last locations answer are kept by id until another id is asked for or Forget
 * empties both. PassFromFile builds on FindFilePass and lets the result's stored path fill the
 * remaining slots.
 */
#include "dbtree/DbSeries.Model.h"

#include "measurement/Files.Types.h"
#include "resultdb/Data.Types.h"
#include "series/Series.Mess.h"

TSeriesModel::TSeriesModel(TDataSystem &system) : FDataSets(system)
{}

void TSeriesModel::Forget()
{
    FInspectInfo = {};
    FInspectHasLoc = {};
}

std::optional<TInspectInfo> TSeriesModel::GetInspectInfo(int id)
{
    if (id == 0)
        return std::nullopt;
    if (id != FInspectInfo.ID) {
        const std::optional<TInspectInfo> info = FDataSets.ReadInspection(id);
        // A rule not found leaves the remembered one in place.
        if (!info)
            return std::nullopt;
        FInspectInfo = *info;
    }
    return FInspectInfo;
}

bool TSeriesModel::InspectHasLocations(int id)
{
    if (id == 0)
        return false;
    if (id != FInspectHasLoc.ID)
        FInspectHasLoc = {id, FDataSets.HasUsed(id)};
    return FInspectHasLoc.HasLoc;
}

int TSeriesModel::FindFilePass(IInfoFile &file)
{
    const TSyncInfo &info = file.FileInfo().SyncInfo;
    if (info.SyncMode != smDataBase || info.DataSet == 0)
        return 0;
    const std::optional<TResultOrigin> origin = FDataSets.ReadResult(info.DataSet);
    if (!origin)
        return 0;
    // A data set number alone is not enough: block and measurement number must match the file as
    // well.
    const TQzfSign sign{info.DataSet, origin->BlockNr, origin->MessNr};
    return TSyncItem::CheckFileSign(sign, file) ? origin->Pass : 0;
}

int TSeriesModel::PassFromFile(IInfoFile &file, TSelectPath &selection)
{
    const int pass = FindFilePass(file);
    // Written even when 0, so that a pass from an earlier selection does not linger.
    selection.SetItems(ePass, pass);
    if (pass == 0)
        return 0;
    const int result = file.FileInfo().SyncInfo.DataSet;
    selection.Entity = ePass;
    selection.SetItems(eResult, result);
    FDataSets.PathFromResult(result, selection);
    return pass;
}
