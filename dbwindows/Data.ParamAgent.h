#pragma once

#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Data.Void.h"

#include <memory>

class TADODataSet;
class TEntryTypeBase;
class TSchemaView;

// The parameters of a data set as the fields of one record: a field reads as the parameter of that name
// (empty when there is none) and writes its value; a name the data set's command does not use is
// ignored. The record is in edit while the data set edits or inserts.
class TParamCursor : public TBaseCursor
{
public:
    explicit TParamCursor(TADODataSet &dataSet) : FDataSet(dataSet) {}

    bool IsEditing() override;
    QVariant GetFieldValue(const QString &name) override;
    void SetFieldValue(const QString &name, const QVariant &value) override;

private:
    TADODataSet &FDataSet;
};

// The entry types of a view's run-time parameters: one per parameter without a fixed value, in the
// view's order, named as the query names it ("p" and the parameter's name) and captioned with the
// parameter's name, edited as its field type says; Boolean ones start true, integer ones at 1.
class TParamFactory
{
public:
    // Adds the view's type set, named after the view with its position plus one as entity, unless the
    // base holds a set of that name; the set's entity.
    static int AddDataSet(TEntryTypeBase &typeBase, TSchemaView &view);
};

// The parameter list of the parameter dialog: one record whose entries are the view's parameters,
// written into the data set only when the dialog ends with Ok.
class TParamAgent : public TListAgent
{
public:
    TParamAgent();
    ~TParamAgent() override;

    // Shows the view's parameters with the data set's values (the defaults where it has none).
    void EditParams(TADODataSet &dataSet, TSchemaView &view);
    // Writes the entries into the data set's parameters when save; closes them in either case.
    void EndParam(bool save);

private:
    std::unique_ptr<TParamCursor> FCursor;
};
