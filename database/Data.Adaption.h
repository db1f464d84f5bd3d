#pragma once

#include "measurement/Data.Enums.h"

#include <array>

// What the database tree and the property editor may show, edit and delete of each entity: fixed answers
// in both trees (only categories differ), and a delete confirmation that can be switched off per entity.
// Main thread only.

// The tree that asks: the definition tree or the synchronisation tree.
MORV_ENUM(TAdapterContext, acDefinition, acSynchronize);

class TDataAdaption
{
public:
    explicit TDataAdaption(TAdapterContext context) : FContext(context) {}

    TAdapterContext Context() const { return FContext; }

    bool CanShow(TEntity) const { return true; }
    // Category nodes appear in the definition tree only.
    bool HasCat(TEntity) const { return FContext == acDefinition; }
    // The tree levels an entity's nodes may skip.
    int SkipLevel(TEntity) const { return 6; }
    bool CanSkip(TEntity) const { return true; }
    // A delete asks first unless switched off for the entity.
    bool DelQuery(TEntity entity) const { return !FNoDelQuery[std::size_t(entity)]; }
    void SetDelQuery(TEntity entity, bool value) { FNoDelQuery[std::size_t(entity)] = !value; }

    bool CanShow(TEntity, const QString &) const { return true; }
    bool CanEdit(TEntity, const QString &) const { return true; }
    bool IsMandatory(TEntity, const QString &) const { return false; }
    bool HasReport(TEntity, const QString &) const { return true; }

private:
    TAdapterContext FContext;
    std::array<bool, std::size_t(eProps) + 1> FNoDelQuery{};
};
