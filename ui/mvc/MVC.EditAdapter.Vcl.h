#pragma once

#include "ui/mvc/MVC.ListAdapter.Types.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TControlLink;
class TEntries;
class TEntryTypeSet;
class TImageList;
class TImageListServer;
class TProxy;

// Binds the entries of one record to the ordinary controls of a form, frame or panel, matched by name:
// a control named like an entry type (after an optional prefix, compared without regard to case) gets
// a proxy and a control link, so that loading the record fills the controls and a change in a control
// is written into its entry. Controls are bound once, when the adapter is made; a control of a class
// without proxy still gets the type's hint and tells OnSwitch when it is entered, but shows no value.
// The adapter shows no rows as an item model.
class TEditAdapter : public TListAdapter
{
public:
    // images may be nullptr. EMvcError when the record's entity has no type set.
    TEditAdapter(QWidget *container, TEntries *entries, const QString &prefix, TImageList *images = nullptr);
    ~TEditAdapter() override;

    // The links in the order their controls were bound.
    const std::vector<std::unique_ptr<TControlLink>> &Links() const { return FLinkList; }
    // The type number + 1 of a bound control (its tag), 0 for any other control.
    static int Tag(const QWidget *control);

    int rowCount(const QModelIndex & = {}) const override { return 0; }
    int columnCount(const QModelIndex & = {}) const override { return 0; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

    void BeginUpdate() override {}
    void EndUpdate() override {}
    void LoadView(TEntryList *entryList) override;
    void LoadView(TEntryListSet *) override {}
    void CloseEdit() override {}
    void Clear() override {}
    // Reads the record into the collection, which fills the controls.
    void SelectItem(int entity, int dataID) override;
    // Shows the entry again in the first control that shows it.
    void Refresh(TEntry *entry) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Adds a control link for the type; a nullptr proxy is ignored.
    virtual void AddLink(std::unique_ptr<TProxy> proxy, TEntryType *entryType);
    virtual void BindControl(QWidget *control, TEntryType *entryType);
    void MatchControl(QWidget *control, TEntryTypeSet *typeSet, const QString &prefix);
    TEntry *GetEntry(int dataIndex, int typeIndex) const;
    TEntries *Record() const { return FEntries; }

private:
    void BindChildren(QWidget *parent, TEntryTypeSet *typeSet, const QString &prefix);

    TEntries *FEntries;
    std::vector<std::unique_ptr<TControlLink>> FLinkList;
    std::unique_ptr<TImageListServer> FImageListServer;
};
