/*
 * Fills a type set with entry types. Build registers the set and then calls the subclass's
 * DefineTypes, whose helpers start a parameter struct with InitParams, set their extras and pass
 * it to Add. There AdjustParams has the last word before the type enters the set. FTypeSet links
 * these steps and is null until Build sets it, so types can be added only from then on.
 */
#include "uicore/mvc/MVC.TypeFactory.h"

TEntryTypeSet *TEntryTypeFactory::Build(TEntryTypeBase &typeBase, std::unique_ptr<TEntryTypeSet> typeSet,
                                        TEntryTypeFactory &factory)
{
    factory.FTypeSet = typeBase.Add(std::move(typeSet));
    factory.DefineTypes();
    return factory.FTypeSet;
}

void TEntryTypeFactory::DefaultColWidth(TTypeParam &params)
{
    // Writes over a width already set: a subclass calling this from AdjustParams turns an
    // AddColumn width of 120 with etString into 80. Edit types not listed keep their width, as
    // does etBool without ptTextIcon.
    switch (params.EditType) {
    case etPosition:
    case etPrimary:
        params.ColWidth = 50;
        break;
    case etString:
    case etDate:
    case etList:
        params.ColWidth = 80;
        break;
    case etBool:
        if (params.PaintType == ptTextIcon)
            params.ColWidth = 60;
        break;
    case etPictFile:
        params.ColWidth = 100;
        break;
    default:
        break;
    }
}

void TEntryTypeFactory::InitParams(const QString &name, const QString &caption, TTypeParam &params,
                                   TGender gender, TSchemaStdFieldClass fieldClass, TEditType editType,
                                   const QString &hint)
{
    // Clears whatever the struct held, so this has to run before ColWidth, PaintType, IconIndex or
    // Group is set.
    params = TTypeParam();
    params.Name = name;
    params.Caption = caption;
    params.Hint = hint;
    params.Gender = gender;
    params.FieldClass = fieldClass;
    params.EditType = editType;
    params.Color = WindowTextColor();
    params.ErrorColor = ErrorTextColor();
    params.WarningColor = WarningTextColor();
}

TEntryType *TEntryTypeFactory::Add(TTypeParam &params)
{
    // Works on the caller's struct in place, so passing the same one again starts from the
    // adjusted values.
    AdjustParams(params);
    return TEntryType::Add(*FTypeSet, params);
}

TEntryType *TEntryTypeFactory::AddType(const QString &name, const QString &caption,
                                       TSchemaStdFieldClass fieldClass, TEditType editType,
                                       const QString &hint)
{
    TTypeParam params;
    InitParams(name, caption, params, genNEU, fieldClass, editType, hint);
    return Add(params);
}

TEntryType *TEntryTypeFactory::AddColumn(const QString &name, const QString &caption, TGender gender,
                                         int colWidth, TEditType editType, const QString &hint)
{
    TTypeParam params;
    InitParams(name, caption, params, gender, sfcNone, editType, hint);
    params.ColWidth = colWidth;
    return Add(params);
}

TEntryType *TEntryTypeFactory::AddIconType(const QString &name, const QString &caption, int iconIndex,
                                           TGroupIndex group, TGender gender, TPaintType paintType,
                                           TEditType editType, const QString &hint)
{
    TTypeParam params;
    InitParams(name, caption, params, gender, sfcNone, editType, hint);
    params.PaintType = paintType;
    params.IconIndex = iconIndex;
    params.Group = group;
    return Add(params);
}
