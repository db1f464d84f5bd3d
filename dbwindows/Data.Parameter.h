#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class QTreeView;
class TADODataSet;
class TParamAgent;
class TSchemaView;

// "Parameter": the values of a view's run-time parameters, asked for before the view opens, in the list
// of a parameter agent. One instance serves every call; it is made on first use and owned by the
// application.
class TFormParameter : public QDialog
{
    Q_OBJECT

public:
    ~TFormParameter() override;

    // Lets the user fill the view's parameters that have no fixed value into the data set, in a dialog
    // centred over form; true when it was closed with Ok.
    static bool Edit(TADODataSet &dataSet, TSchemaView &view, QWidget *form);

    QTreeView *ListView() const { return FListView; }
    QPushButton *ButtonOk() const { return FButtonOk; }
    QPushButton *ButtonCancel() const { return FButtonCancel; }
    // The agent of the list while a call runs.
    TParamAgent *Agent() const { return FAgent.get(); }

private:
    TFormParameter();

    QTreeView *FListView;
    QPushButton *FButtonOk;
    QPushButton *FButtonCancel;
    std::unique_ptr<TParamAgent> FAgent;
};
