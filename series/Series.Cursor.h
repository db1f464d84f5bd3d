#pragma once

#include "uicore/mvc/MVC.Data.List.h"

#include <functional>
#include <memory>

// The list cursor of a series list (points or measurements): the rows are the entries of the caller's
// list, shared objects that may be empty (a row without point or measurement), and the fields are the
// objects' Qt properties. A new row (insert, append) holds what newRow makes, which may be nothing.
// The list must outlive the cursor. Main thread only.
template <class TList, class T>
class TSeriesCursor final : public TListCursorBase
{
public:
    using PItem = std::shared_ptr<T>;
    using TNewRow = std::function<PItem()>;

    TSeriesCursor(TList &list, int entity, TNewRow newRow)
        : TListCursorBase(T::staticMetaObject, false), FList(list), FNewRow(std::move(newRow))
    {
        SetEntity(entity);
    }

    // The object of the current row, nullptr without one.
    T *Data() const
    {
        CheckOpen();
        return static_cast<T *>(CurrentObject());
    }
    // Replaces the current row's object; "Datensatz nicht gefunden" without a current row.
    void SetData(PItem data) { FList[CurrentIndex()] = std::move(data); }

    void Append() override
    {
        CheckOpen();
        FList.Add(FNewRow());
        Appended();
    }
    void Insert() override
    {
        CheckOpen();
        if (InsertIndex() < 0) {
            Append();
            return;
        }
        FixIds();
        FList.Insert(InsertIndex(), FNewRow());
        Inserted();
    }

protected:
    int RowCount() const override { return FList.Count(); }
    void *RowObject(int index) const override { return FList[index].get(); }
    void CreateRowObject(int index) override { FList[index] = T::Create(); }
    void RemoveRow(int index) override { FList.Delete(index); }
    void MoveRow(int from, int to) override
    {
        PItem row = FList[from];
        FList.Delete(from);
        FList.Insert(to, std::move(row));
    }
    void ClearRows() override
    {
        while (FList.Count() > 0)
            FList.Delete(FList.Count() - 1);
    }

private:
    TList &FList;
    TNewRow FNewRow;
};
