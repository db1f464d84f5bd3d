/*
 * Assembles derived views from small build steps. Select, Where and the order functions only wrap
 * calls of the copy factory in closures, and Build packs these into a spec. BuildView runs them
 * against a clone of the source view, columns first, then conditions, then ordering, unless the
 * schema's generic views already hold the name.
 */
#include "schema/Schema.Views.h"

using TCopy = TSchemaCopyFactory;

TSchemaViewFactory::TSelection TSchemaViewFactory::Select(TSchemaStdFieldClass stdClass)
{
    // stdClass is captured by value because the step runs later, in BuildView.
    return std::vector<TBuildProc>{[stdClass](const TSchemaView &source, TSchemaView &target) {
        TCopy::AddColumn(stdClass, &source, &target);
    }};
}

TSchemaViewFactory::TSelection TSchemaViewFactory::Select(TSchemaStdFieldClasses classes)
{
    return std::vector<TBuildProc>{[classes](const TSchemaView &source, TSchemaView &target) {
        TCopy::AddColumns(classes, &source, &target);
    }};
}

TSchemaViewFactory::TSelection TSchemaViewFactory::Merge(TSelection first, TSelection second)
{
    // The kind with the lower enum value wins. Steps of both are kept, those of first in front,
    // but BuildView runs them only for fsSpec.
    TSelection merged(std::min(first.Kind, second.Kind));
    merged.Steps = std::move(first.Steps);
    for (TBuildProc &step : second.Steps)
        merged.Steps.push_back(std::move(step));
    return merged;
}

TSchemaViewFactory::TLimitSpec TSchemaViewFactory::Limit(int count)
{
    TLimitSpec limit(lmCount);
    limit.Count = count;
    return limit;
}

TSchemaViewFactory::TWhereSpec TSchemaViewFactory::Where(TSelectMode mode, TActiveSelect active)
{
    return TBuildProc([mode, active](const TSchemaView &source, TSchemaView &target) {
        // Mode and active are independent: smSingle with asActive asks for two conditions, on
        // sfcPrimary and on sfcActive.
        if (mode == smSingle)
            TCopy::AddWhere(sfcPrimary, coEQ, &source, &target);
        else if (mode == smMaster)
            TCopy::AddWhere(sfcMaster, coEQ, &source, &target);
        if (active == asActive)
            TCopy::AddWhere(sfcActive, &source, &target);
        else if (active == asParam)
            TCopy::AddWhere(sfcActive, coOR, &source, &target);
    });
}

TSchemaViewFactory::TOrderSpec TSchemaViewFactory::BuildOrder()
{
    return TBuildProc(
        [](const TSchemaView &source, TSchemaView &target) { TCopy::AddOrder(&source, &target); });
}

TSchemaViewFactory::TOrderSpec TSchemaViewFactory::ListViewOrder()
{
    return TBuildProc([](const TSchemaView &source, TSchemaView &target) {
        // A source with a master column gets no ordering from this step.
        if (!source.FindColumn(sfcMaster))
            TCopy::AddOrder(&source, &target);
    });
}

TSchemaViewFactory::TViewSpec TSchemaViewFactory::Build(TSelection select, TLimitSpec limit, TWhereSpec where,
                                                        TOrderSpec order)
{
    TViewSpec spec;
    spec.Select = std::move(select);
    spec.Limit = limit.Count;
    spec.Where = std::move(where.Step);
    // An explicit step wins, then the default order; otherwise the function stays empty and
    // BuildView skips it.
    spec.Order = order.Step ? std::move(order.Step) : order.Default ? BuildOrder().Step : TBuildProc();
    return spec;
}

TSchemaView *TSchemaViewFactory::BuildView(const QString &suffix, TSchemaView *source,
                                           const TViewSpec &spec) const
{
    const QString name = source->Name() + suffix;
    // The name is the only key: source "A" with suffix "B" finds "AB" whatever spec says, so a
    // suffix must stand for one spec per source.
    if (TSchemaView *cached = source->Schema()->GenericViews().Find(name))
        return cached;
    TSchemaView *view = TCopy::CloneView(name, source);
    view->Limit = spec.Limit;
    switch (spec.Select.Kind) {
    case fsAll:
        TCopy::AddColumns(source, view);
        break;
    case fsCount:
        // With aggCount set, the column's FieldType is ftInteger whatever type the primary field
        // has.
        if (TSchemaColumn *count = TCopy::AddColumn(sfcPrimary, source, view))
            count->Aggregate = aggCount;
        break;
    case fsSpec:
        for (const TBuildProc &step : spec.Select.Steps)
            step(*source, *view);
        break;
    }
    if (spec.Where)
        spec.Where(*source, *view);
    if (spec.Order)
        spec.Order(*source, *view);
    return view;
}
