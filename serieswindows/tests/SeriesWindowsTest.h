#pragma once

#include "dbtree/tests/DbSeriesTestSupport.h"
#include "foundation/registry/tests/TempHives.h"

#include <QString>
#include <QWidget>

class QTreeView;
class TFormManager;
class TFormSeriesData;
class TFormSeriesDefine;
class TNode;
class TTreeAgentBasic;

// The database series windows on the database series tests' result database (SQLite or MariaDB by the
// parameter), made by the form manager as the program makes them, with the scanners of the stand-in
// system; the definition window opens beside the series window, not modally.
class SeriesWindowsTest : public DbSeriesDataBase, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The series window opened by its name with its tree loaded.
    TFormSeriesData &OpenSeries();
    // The definition window opened from the series window's action with its tree loaded.
    TFormSeriesDefine &OpenDefine(TFormSeriesData &form);
    TFormSeriesDefine *DefineWindow();

    // The node of the type whose record has that id, loading children on the way.
    static TNode *NodeOf(TTreeAgentBasic &agent, const QString &typeName, int id);
    // Clicks the node's row in view as the user does.
    static void Click(QTreeView &view, const TNode &node);
    // Types the name into the tree's open label editor and ends it with Return.
    static void TypeName(const QString &name);

    TempHives Hives;
    QWidget MainWindow;
    TFormManager *Manager = nullptr;
};
