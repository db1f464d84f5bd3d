#pragma once

#include "ui/MVC.EntryTypes.h"

// The base with which windows define the columns of their lists: a subclass names its entry types in
// DefineTypes, and Build fills a type set with them and registers the set in a type base.
//
//     class TSeriesTypes : public TEntryTypeFactory { void DefineTypes() override { AddColumn(...); } };
//     TEntryTypeFactory::Build<TSeriesTypes>(base, std::make_unique<TEntryTypeSet>("Reihen", 3));
class TEntryTypeFactory
{
public:
    virtual ~TEntryTypeFactory() = default;

    // Registers the set in the type base and lets a new factory of class F fill it; answers the set.
    template <class F>
    static TEntryTypeSet *Build(TEntryTypeBase &typeBase, std::unique_ptr<TEntryTypeSet> typeSet)
    {
        F made;
        TEntryTypeFactory &factory = made;
        factory.FTypeSet = typeBase.Add(std::move(typeSet));
        factory.DefineTypes();
        return factory.FTypeSet;
    }

    // The default widths by edit type (position and primary 50; text, date and list 80; a Boolean drawn
    // as text and icon 60; picture files 100), for subclasses' AdjustParams.
    static void DefaultColWidth(TTypeParam &params);

protected:
    TEntryTypeFactory() = default;

    // Changes the parameters of every type before it is added; nothing here.
    virtual void AdjustParams(TTypeParam &) {}
    virtual void DefineTypes() = 0;

    // Empty parameters with these values, window-text colour, red errors and grey warnings.
    static void InitParams(const QString &name, const QString &caption, TTypeParam &params, TGender gender,
                           TSchemaStdFieldClass fieldClass, TEditType editType, const QString &hint);
    // A neuter type.
    TEntryType *AddType(const QString &name, const QString &caption, TSchemaStdFieldClass fieldClass,
                        TEditType editType, const QString &hint = {});
    TEntryType *AddColumn(const QString &name, const QString &caption, TGender gender, int colWidth,
                          TEditType editType, const QString &hint = {});
    TEntryType *AddIconType(const QString &name, const QString &caption, int iconIndex, TGroupIndex group,
                            TGender gender, TPaintType paintType, TEditType editType,
                            const QString &hint = {});

    TEntryTypeSet *TypeSet() const { return FTypeSet; }

private:
    TEntryType *Add(TTypeParam &params);

    TEntryTypeSet *FTypeSet = nullptr;
};
