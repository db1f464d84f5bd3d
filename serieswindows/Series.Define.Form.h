#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFileDialog;
class QLabel;
class QTreeView;
class TFrameProperties;
class TNodePath;
class TSeriesMainDef;

// The definition window of the database series ("Series.Define", "Vorgaben für Reihenmessung"): the
// master data of the result database in a tree with the property list of the selected record, the
// hints of node and row below them, the review of tree and properties in the status bar; records are
// made and deleted through the tree's context menu, and "Liste speichern" (Ctrl+S) saves the property
// list. When it goes, an open series window ("Series.Data") reloads its tree. Frees itself when closed.
// Main thread only.
class TFormSeriesDefine : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormSeriesDefine(QWidget *owner);
    ~TFormSeriesDefine() override;

    TSeriesMainDef &SeriesMain() const { return *FSeriesMain; }
    QTreeView *TreeView() const { return FTreeView; }
    TFrameProperties &FrameProp() const { return *FFrameProp; }
    QLabel *StatusPanel(int index) const { return FStatus[index]; }
    QFileDialog &OpenDialog();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void TreeSwitch(const TNodePath &selection);
    bool SelectPath(QString &fileName);
    void ReviewsChanged();
    // The first status panel is as wide as the tree panel.
    void FitStatus();

    std::unique_ptr<TSeriesMainDef> FSeriesMain;
    QWidget *FPanelTree;
    QWidget *FPanelButtom;
    QTreeView *FTreeView;
    QCheckBox *FCheckBoxInaktive;
    TFrameProperties *FFrameProp;
    QLabel *FLabelNodeHint;
    QLabel *FLabelPropHint;
    QLabel *FStatus[2];
    QAction *FActionShowInactive;
    QFileDialog *FOpenDialog = nullptr;
    bool FOpened = false;
};
