#pragma once

#include "measurement/Data.Enums.h"
#include "uicore/mvc/MVC.TypeFactory.h"

class TSchema;
class TSchemaTable;

// The columns (entry types) of the two lists of a series window: the measuring points and the
// measurement paired with each. Captions and hints of the domain's records come from the result
// database's schema. The groups decide which columns a list shows and lets the operator edit. Main thread
// only.

// The base of both: the schema, and the default column widths of the edit types.
class TTypeFactory : public TEntryTypeFactory
{
protected:
    explicit TTypeFactory(const TSchema &schema) : FSchema(schema) {}
    void AdjustParams(TTypeParam &params) override { DefaultColWidth(params); }
    // The schema's table of the entity.
    const TSchemaTable &Table(TEntity entity) const;
    // A type captioned and hinted as the entity's table.
    TEntryType *AddTableType(const QString &name, TEntity entity, int iconIndex, TGroupIndex group,
                             TGender gender, TPaintType paintType, TEditType editType);

    const TSchema &FSchema;
};

// The points' list: type set "Points" (entity id 0). displayPos gives the text of a position entry,
// pointTypes fills the choices of the point type.
class TPunktFactory : public TTypeFactory
{
public:
    static TEntryTypeSet *BuildTypes(TEntryTypeBase &typeBase, const TSchema &schema,
                                     TEntryType::TOnDisplay displayPos, TEntryType::TOnValueList pointTypes);

protected:
    void DefineTypes() override;

private:
    TPunktFactory(const TSchema &schema, TEntryType::TOnDisplay displayPos,
                  TEntryType::TOnValueList pointTypes);

    TEntryType::TOnDisplay FDisplayPos;
    TEntryType::TOnValueList FPoinTypes;
};

// The measurements' list: type set "Measurements" (entity id 1).
class TMessFactory : public TTypeFactory
{
public:
    static TEntryTypeSet *BuildTypes(TEntryTypeBase &typeBase, const TSchema &schema);

protected:
    void DefineTypes() override;

private:
    using TTypeFactory::TTypeFactory;
};
