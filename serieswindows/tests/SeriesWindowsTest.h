#pragma once

#include "dbtree/tests/DbSeriesTestSupport.h"
#include "foundation/registry/tests/TempHives.h"
#include "serieswindows/SeriesWindows.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QTreeView;
class TFormManager;
class TFormSeries;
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
    // The value cell of the property row with that caption; invalid when the list has no such row.
    static QModelIndex ValueCell(const QTreeView &list, const QString &caption);
    // Clicks the value of the property row with that caption and answers the editable combo box of
    // choices it opens; nullptr (and a failure) when none opens.
    static QComboBox *OpenChoices(QTreeView &list, const QString &caption);
    // Types the text into the row's choices and ends with Return.
    static void TypeChoice(QTreeView &list, const QString &caption, const QString &text);
    // Clicks the button of the window's tool bar action as the user does.
    static void ClickTool(TFormSeries &form, const char *action);
    // count sample files on disk, scanned with the labels just before the first was measured.
    QStringList ScannedFiles(int count, const QStringList &labels);

    TempHives Hives;
    QWidget MainWindow;
    // The series windows' links as the program keeps them; a test may give them its main window.
    TSeriesLinks Links;
    TFormManager *Manager = nullptr;
};
