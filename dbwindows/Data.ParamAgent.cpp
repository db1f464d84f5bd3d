/*
 * Turns the run-time parameters of a view into an editable list and writes the values into a data
 * set. TParamFactory derives the entry types from the view, TParamCursor makes the data set look
 * like one record, and TParamAgent loads that record into entries. EditParams must come first;
 * EndParam then writes or drops the values and closes the entries.
 */
#include "dbwindows/Data.ParamAgent.h"

#include "dbaccess/Db.DataSet.h"
#include "schema/Schema.ViewItems.h"
#include "schema/Schema.ViewSql.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/MVC.TypeFactory.h"

#include <QRegularExpression>

namespace {

TEditType EditTypeOf(TFieldType type)
{
    switch (type) {
    case ftBoolean:
        return etBool;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
    case ftLargeint:
    case ftLongWord:
        return etInteger;
    case ftFloat:
    case ftExtended:
    case ftSingle:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return etDouble;
    case ftDate:
        return etDate;
    case ftDateTime:
    case ftTimeStamp:
    case ftTimeStampOffset:
        return etDateTime;
    case ftTime:
        return etTime;
    default:
        // Field types not listed above are edited as text.
        return etString;
    }
}

class TParamTypes : public TEntryTypeFactory
{
public:
    explicit TParamTypes(TSchemaView &view) : FView(view) {}

private:
    void DefineTypes() override
    {
        for (TSchemaParameter *parameter : FView.Parameters()) {
            // A parameter with a fixed value is not asked for.
            if (!parameter->Value.isNull())
                continue;
            TTypeParam params;
            InitParams(TSchemaViewSql::ParameterName(parameter), parameter->Name(), params, genMAL, sfcNone,
                       EditTypeOf(parameter->DataType), {});
            if (params.EditType == etBool)
                params.Default = true;
            else if (params.EditType == etInteger)
                params.Default = 1;
            Add(params);
        }
    }

    TSchemaView &FView;
};

} // namespace

bool TParamCursor::IsEditing()
{
    return FDataSet.CanPost();
}

QVariant TParamCursor::GetFieldValue(const QString &name)
{
    return FDataSet.ParamValue(name);
}

// A marker counts only when the name ends there. For "pId" in "A = :pIdent and B = :pId" the first
// hit is followed by "e" and skipped; the second ends the text, matches and sets the value.
void TParamCursor::SetFieldValue(const QString &name, const QVariant &value)
{
    // The data set's parameters are those its command names.
    static const QRegularExpression NameEnd(QStringLiteral("\\W|$"));
    const QString marker = u':' + name;
    for (qsizetype at = FDataSet.CommandText.indexOf(marker); at >= 0;
         at = FDataSet.CommandText.indexOf(marker, at + 1)) {
        if (FDataSet.CommandText.indexOf(NameEnd, at + marker.size()) == at + marker.size()) {
            FDataSet.SetParamValue(name, value);
            return;
        }
    }
}

int TParamFactory::AddDataSet(TEntryTypeBase &typeBase, TSchemaView &view)
{
    // A known set is returned as it is, even if the view's parameters have changed since. A
    // current list needs a fresh type base.
    if (TEntryTypeSet *known = typeBase.FindSet(view.Name()))
        return known->Entity();
    TParamTypes types(view);
    return TEntryTypeFactory::Build(typeBase, std::make_unique<TEntryTypeSet>(view.Name(), view.GetPos() + 1),
                                    types)
        ->Entity();
}

TParamAgent::TParamAgent() : TListAgent(nullptr, 0)
{
    SetName(QStringLiteral("Parameter"));
}

TParamAgent::~TParamAgent()
{
    // The entries go before the cursor they read.
    if (Entries())
        Entries()->Close();
}

void TParamAgent::EditParams(TADODataSet &dataSet, TSchemaView &view)
{
    const int entity = TParamFactory::AddDataSet(*TypeBase(), view);
    // This frees the cursor of an earlier call, so its entries must have been closed by EndParam
    // before.
    FCursor = std::make_unique<TParamCursor>(dataSet);
    FCursor->SetEntity(entity);
    // Reading fills in the defaults and would write them at once: nothing is written before Ok.
    Entries()->SetCanWrite({});
    // Finishing the edit of a single entry triggers nothing; the values wait for EndParam.
    Entries()->OnEditDone = [](TEntry *) {};
    Load(FCursor.get(), FCursor->GetLocation());
    // Writing is allowed again only once the defaults are loaded, for the Write in EndParam.
    Entries()->SetCanWrite(TGroups(1));
}

void TParamAgent::EndParam(bool save)
{
    // Without a preceding EditParams there is no cursor and nothing to write.
    if (save && FCursor)
        Entries()->Write(FCursor.get());
    Entries()->Close();
}
