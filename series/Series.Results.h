#pragma once

#include "database/Data.DataSetName.h"
#include "series/Series.LocationPoint.h"
#include "series/Series.Mess.h"
#include "series/Series.PassRecords.h"

#include <functional>
#include <memory>

class TResults;
class TResultSet;

// Rule properties and file information of a series' measurement from the database: the names of
// customer, body, unit, point and tester, and the origin of a file loaded from the database.
class TSyncDataSets : public TDataSetName
{
public:
    TSyncDataSets(TDataSystem &system, TLogTypeDB logType) : TDataSetName(system, logType) {}

    // rule nullptr: the item's file rule.
    void SetProperties(TResultDataSet &results, TPassData &pass, TSyncItem &item,
                       const TSelectPath &selection, const PRule &rule);
    // SetProperties, then the item's file is synchronised with the result.
    void Synchronisierung(TResultDataSet &results, TPassData &pass, TSyncItem &item,
                          const TSelectPath &selection, const PRule &rule);
    // The file of a result loaded from the database: where it came from, synchronised with the result.
    void SetFileInfo(TResultDataSet &results, TSyncItem &item, const TSelectPath &selection);

private:
    TSchemaDataSet *SyncDataSet(TEntity entity);

    TSchemaDataSet *FInspectDataSet = nullptr;
    TSchemaDataSet *FUnitDataSet = nullptr;
    TSchemaDataSet *FPointDataSet = nullptr;
};

// Stores the results of a pass (result rows with their measurements, values, profiles and the file's
// path) and loads them back into the series' measurement items.
class TResultsData : public TDataSets
{
public:
    // Called once per processed point.
    using TProgress = std::function<void()>;

    explicit TResultsData(TDataSystem &system);
    ~TResultsData() override;

    // Stores the results of every point of the selection in the current pass, all in one transaction.
    // A measurement in a row beyond the points is an error before anything is written.
    void SetResults(TLocationPoint &locationPoint, TPassData &pass, const TSyncList &syncList,
                    const TSelectPath &selection, const PRule &rule, const TProgress &step);
    // Loads the item's result (its ResultID) into the item. The results of the pass stay buffered for the
    // next load from the same pass (a series loads them one after the other); storing by any results
    // layer of the program, reading the pass's results and a result missing from the buffer read them
    // anew.
    void LoadResult(TPassData &pass, TSyncItem &item, const TSelectPath &selection);
    // One entry per point of the pass; with average the summary entry at the end.
    std::unique_ptr<TResultSet> GetResults(TLocationPoint &locationPoint, int pass, bool average,
                                           const TSyncList &syncList, TRichtlinie standard);
    // One item per point of the selection, none for a point without stored file.
    void GetFileList(TLocationPoint &locationPoint, int pass, TSyncList &syncList, bool inSync);
    // Takes the database synchronisation off every stored file of the pass; a failing file is passed.
    void UnsyncFiles(TLocationPoint &locationPoint, int pass);

    TResultData &ResultData() { return *FResultData; }

private:
    void StoreResults(TLocationPoint &locationPoint, TPassData &pass, const TSyncList &syncList,
                      const TSelectPath &selection, const PRule &rule, const TProgress &step);
    // The result data set opened afresh on the pass's results.
    TResultDataSet &OpenResults(const QString &request, int pass);
    // Moves the result data set to the result of the pass, reading the pass's results only when the
    // buffer holds another pass or lacks the result; false when the pass has no such result.
    bool LocatePassResult(int pass, int resultId);
    void SetResultFields(TResultDataSet &results, TLocPointDataSet &point, TSyncItem &item);
    void SetValidity(TResultDataSet &results, TSyncItem &item);
    // Fills a record of the box, sensor or program data sets.
    using TFill = std::function<void(TRecordDataSet &dataSet)>;
    // The id of the record identify finds in the entity's identity view, else of a new one fillNew fills.
    int InfoId(TInfoEntity entity, const TFill &identify, const TFill &fillNew);
    int DeviceId(TInfoEntity entity, const TId &id, const TFill &fillNew);
    int BoxId(TSyncItem &item);
    int SensorId(TSyncItem &item);
    int AppId(TSyncItem &item);
    void StoreFile(int resultId, TSyncItem &item);
    void SetMeasurements(int resultId, TSyncItem &item);
    void SetValues(int measId, const TResults &table, int row);
    void SetProfiles(int measId, TSyncItem &item, int row);
    void GetResultFields(TResultDataSet &results, TSyncItem &item);
    void GetMeasurements(int resultId, TResults &table, TSyncItem *item);
    void GetProfiles(int measId, TSyncItem &item);
    QString GetBarcode(int unitId);
    // The file list of the pass as (unit, point) -> record values.
    struct TStoredFile
    {
        int Unit = 0;
        int Point = 0;
        int Result = 0;
        int Attachment = 0;
        QString Label;
        TValid Valid = fUndef;
    };
    std::vector<TStoredFile> StoredFiles(int pass);
    QString StoredPath(int attachment);
    TSchemaDataSet *AttSetDataSet();
    TSchemaDataSet *AttGetDataSet();
    TSchemaDataSet *BarcodeDataSet();

    std::unique_ptr<TResultData> FResultData;
    // The pass whose results LoadResult left in the result data set (0 for none), read after that many
    // stores.
    int FBufferedPass = 0;
    int FBufferedStore = 0;
    std::unique_ptr<TMeasData> FMeasData;
    std::unique_ptr<TValueData> FValueData;
    std::unique_ptr<TProfileData> FProfileData;
    TSchemaDataSet *FAttGetDataSet = nullptr;
    TSchemaDataSet *FAttSetDataSet = nullptr;
    TSchemaDataSet *FBarcodeDataSet = nullptr;
    std::unique_ptr<TResInfoData> FResInfoData;
    std::unique_ptr<TSyncDataSets> FSyncDataSets;
};
