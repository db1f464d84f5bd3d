#pragma once

#include "schema/Schema.Types.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
class TADODataSet;
class TSchemaView;

// The parameters of a data set as fields of one record: a field is read as the parameter of that name
// (empty when there is none) and written as its value, converted to the parameter's data type.
class TParamCursor
{
public:
    explicit TParamCursor(TADODataSet &dataSet) : FDataSet(dataSet) {}

    QVariant GetFieldValue(const QString &name) const;
    void SetFieldValue(const QString &name, const QVariant &value);

private:
    TADODataSet &FDataSet;
};

// "Parameter": the values of a view's run-time parameters, asked for before the view opens. One
// instance serves every call; it is made on first use and owned by the application.
class TFormParameter : public QDialog
{
    Q_OBJECT

public:
    // Lets the user fill the view's parameters that have no fixed value into the data set, in a dialog
    // centred over form; true when it was closed with Ok.
    static bool Edit(TADODataSet &dataSet, TSchemaView &view, QWidget *form);
    // The one instance; nullptr before the first Edit.
    static TFormParameter *Instance();

    QTableWidget *ListView() const { return FListView; }
    QPushButton *ButtonOk() const { return FButtonOk; }
    QPushButton *ButtonCancel() const { return FButtonCancel; }

    void accept() override;

private:
    TFormParameter();
    void LoadEntries(TSchemaView &view, const TParamCursor &cursor);
    // The entered values by parameter name; false (with the row's error shown) on a bad value.
    bool ReadEntries(std::vector<std::pair<QString, QVariant>> &values) const;

    QTableWidget *FListView;
    QPushButton *FButtonOk;
    QPushButton *FButtonCancel;
    std::vector<TFieldType> FTypes;
};
