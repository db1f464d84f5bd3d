#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The columns of a data grid: one per field of its data set, in field order (the column's index is the
// field's number and the model's column). A column's width and visibility are those of its header
// section; the rest are its settings for automatic sizing and editing. Main thread only.

class TCustomDBGridX;
class TADODataSet;

class TColumn
{
public:
    TColumn(TCustomDBGridX &grid, int index, const QString &fieldName);

    int Index() const { return FIndex; }
    const QString &FieldName() const { return FFieldName; }
    QString Title;
    // The title's and the cells' alignment.
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;

    // Automatic sizing: takes part, its limits (0: none), grows and shrinks half as fast.
    bool AutoSize = false;
    int AutoMin = 0;
    int AutoMax = 0;
    bool AutoSlow = false;

    bool ReadOnly = false;
    // A column whose field holds keys of another data set shows that data set's result field for them
    // and is edited from a drop-down list of the results.
    struct TLookup
    {
        // Open while the grid shows the column; nullptr: no lookup.
        TADODataSet *DataSet = nullptr;
        // Its field that holds the keys of the column's field, and its field of the texts shown.
        QString KeyField;
        QString ResultField;
    };
    TLookup Lookup;
    // The result text for a key; the key as text when the lookup has none.
    QString LookupText(const QVariant &key) const;
    // The texts of its drop-down list; empty: edited as text.
    QStringList PickList;
    int DropDownRows = 7;

    int Width() const;
    void SetWidth(int width);
    bool Visible() const;
    // Shows or hides the column and sizes the other columns to the grid's width again.
    void SetVisible(bool visible);

private:
    friend class TCustomDBGridX;
    TCustomDBGridX &FGrid;
    int FIndex;
    QString FFieldName;
    // The fraction of a pixel not applied yet by automatic sizing, kept between sizings.
    double FDelta = 0;
    // Excluded from sizing while its own visibility changes.
    bool FHoldAuto = false;
};

// The columns by index, walked with range-for.
class TDBGridColumns
{
public:
    int Count() const { return int(FItems.size()); }
    TColumn *Items(int index) const { return FItems.at(std::size_t(index)).get(); }

    class TColumnEnumerator
    {
    public:
        explicit TColumnEnumerator(std::vector<std::unique_ptr<TColumn>>::const_iterator at) : FAt(at) {}
        TColumn *operator*() const { return FAt->get(); }
        TColumnEnumerator &operator++()
        {
            ++FAt;
            return *this;
        }
        bool operator!=(const TColumnEnumerator &other) const { return FAt != other.FAt; }

    private:
        std::vector<std::unique_ptr<TColumn>>::const_iterator FAt;
    };
    TColumnEnumerator begin() const { return TColumnEnumerator(FItems.begin()); }
    TColumnEnumerator end() const { return TColumnEnumerator(FItems.end()); }

private:
    friend class TCustomDBGridX;
    std::vector<std::unique_ptr<TColumn>> FItems;
};
