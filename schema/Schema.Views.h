#pragma once

#include "schema/Schema.CopyFactory.h"

#include <functional>
#include <optional>
#include <vector>

// Views derived at run time from a table view or a native view: some columns, a condition on the
// primary or master key and on the active flag, a row limit, an order. A derived view is described by a
// value (TViewSpec) built from the step functions below, so that its columns never depend on the order
// in which arguments are evaluated, and is cached by name in the schema's GenericViews:
//
//     factory.BuildView("Barcode", source,
//         TSchemaViewFactory::Build(Merge(Select({sfcPrimary, sfcLabel}), Select(fcBarcode)), Limit(n)));
//
// Main thread only.

MORV_ENUM(TFieldSelect, fsAll, fsCount, fsSpec);
MORV_ENUM(TLimitMode, lmNone, lmCount, LmExists);
MORV_ENUM(TSelectMode, smSingle, smMaster, smAll);
MORV_ENUM(TActiveSelect, asAll, asActive, asParam);

class TSchemaViewFactory
{
public:
    // One step of a derived view: adds what it stands for from the source view to the target view.
    using TBuildProc = std::function<void(const TSchemaView &source, TSchemaView &target)>;

    // How the columns are chosen; fsSpec runs the steps in order.
    struct TSelection
    {
        TSelection(TFieldSelect kind = fsAll) : Kind(kind) {}
        TSelection(std::vector<TBuildProc> steps) : Kind(fsSpec), Steps(std::move(steps)) {}
        TFieldSelect Kind;
        std::vector<TBuildProc> Steps;
    };
    // A row limit: lmNone, LmExists (limit 1) or Limit(count).
    struct TLimitSpec
    {
        TLimitSpec(TLimitMode mode = lmNone) : Mode(mode), Count(mode == LmExists ? 1 : 0) {}
        TLimitMode Mode;
        int Count;
    };
    // The condition step; false (or none) for no condition.
    struct TWhereSpec
    {
        TWhereSpec(bool = false) {}
        TWhereSpec(TBuildProc step) : Step(std::move(step)) {}
        TBuildProc Step;
    };
    // The order step; true asks for the default order (on the order column), false for none.
    struct TOrderSpec
    {
        TOrderSpec(bool defaultOrder = false) : Default(defaultOrder) {}
        TOrderSpec(TBuildProc step) : Step(std::move(step)) {}
        bool Default = false;
        TBuildProc Step;
    };
    struct TViewSpec
    {
        TSelection Select;
        int Limit = 0;
        TBuildProc Where;
        TBuildProc Order;
    };

    static TSelection Select(TSchemaStdFieldClass stdClass);
    static TSelection Select(TSchemaStdFieldClasses classes);
    // The columns of first, then those of second; the kind is the smaller of the two.
    static TSelection Merge(TSelection first, TSelection second);
    static TLimitSpec Limit(int count);
    // smSingle: a parameter condition on the primary key, smMaster on the master key; asActive: only
    // active rows; asParam: active rows or a parameter.
    static TWhereSpec Where(TSelectMode mode, TActiveSelect active);
    // The default order: the source's order column.
    static TOrderSpec BuildOrder();
    // No order when the source has a master column, else the default order.
    static TOrderSpec ListViewOrder();
    static TViewSpec Build(TSelection select, TLimitSpec limit = {}, TWhereSpec where = {},
                           TOrderSpec order = {});

    // The generic view named source's name + suffix: the cached one when the schema has it (spec is
    // then not applied), else a new one built from spec.
    TSchemaView *BuildView(const QString &suffix, TSchemaView *source, const TViewSpec &spec) const;
};
