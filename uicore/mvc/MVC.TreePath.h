#pragma once

#include <QHash>

// A selection as (type id, record id) pairs: at most one record per type. Holders of an INodePath do not
// own the object behind it.
class INodePath
{
public:
    // A second item with the same type id raises EMvcError and leaves the path as it was.
    virtual void SetItem(int typeID, int dataID) = 0;
    virtual bool HasItem(int typeID) const = 0;
    virtual bool IsItem(int typeID, int dataID) const = 0;

protected:
    ~INodePath() = default;
};

class TSelPath final : public INodePath
{
public:
    void SetItem(int typeID, int dataID) override;
    bool HasItem(int typeID) const override;
    bool IsItem(int typeID, int dataID) const override;
    void Clear() { FSelection.clear(); }
    bool IsEmpty() const { return FSelection.isEmpty(); }

private:
    QHash<int, int> FSelection;
};
