#pragma once

#include "uicore/mvc/MVC.EntryTypes.h"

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
        return Build(typeBase, std::move(typeSet), made);
    }
    // The same with a factory the caller made, for factories that need more than a default
    // construction (the columns of a record known only at run time).
    static TEntryTypeSet *Build(TEntryTypeBase &typeBase, std::unique_ptr<TEntryTypeSet> typeSet,
                                TEntryTypeFactory &factory);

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
    // Adds a type from parameters filled beyond what the helpers above set.
    TEntryType *Add(TTypeParam &params);

private:
    TEntryTypeSet *FTypeSet = nullptr;
};
