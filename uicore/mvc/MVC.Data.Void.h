#pragma once

#include "uicore/mvc/MVC.DataSet.h"

// A data set of exactly one record whose fields a subclass computes (query parameters, debugger
// tables): location 1, always active, no caption, order, master or time; every change of position or
// records does nothing.
class TBaseCursor : public IDataSet
{
public:
    TBaseCursor() = default;
    virtual ~TBaseCursor() = default;
    TBaseCursor(const TBaseCursor &) = delete;
    TBaseCursor &operator=(const TBaseCursor &) = delete;

    int GetEntity() override { return FEntity; }
    void SetEntity(int value) override { FEntity = value; }
    bool GetActive() override { return true; }
    void SetActive(bool) override {}
    int GetLocation() override { return 1; }
    void SetLocation(int) override {}
    int GetMaster() override { return 0; }
    void SetMaster(int) override {}
    QString GetCaption() override { return {}; }
    void SetCaption(const QString &) override {}
    int GetOrder() override { return 0; }
    void SetOrder(int) override {}
    bool GetActiveRec() override { return true; }
    void SetActiveRec(bool) override {}
    QDateTime GetTime() override { return {}; }
    void SetTime(const QDateTime &) override {}
    int GetRecordCount() override { return 1; }
    bool IsEditing() override { return false; }
    bool Supports(TSupports) override { return false; }
    void Append() override {}
    void Insert() override {}
    void Delete() override {}
    void DeleteRecords() override {}
    void Copy(int, int) override {}
    void Edit() override {}
    void Post() override {}
    void Cancel() override {}
    void Open() override {}
    void Close() override {}
    void GetRecords(const THandleRecord &) override {}
    bool HasRecords() override { return GetRecordCount() > 0; }

private:
    int FEntity = 0;
};
