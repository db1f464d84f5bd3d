#pragma once

#include "series/scan/Series.Scanner.h"
#include "serieswindows/Series.Form.h"

#include <memory>

class QLabel;
class QTreeView;
class TScanNotify;
class TFrameProperties;
class TNodePath;
class TSeriesMainSync;
class TSyncItem;
struct TReviewItem;

// The series window on the result database ("Series.Data"): the selection tree of the database on the
// left over the property list of the selected record (for a body: the new pass), the points beside the
// measurement files; the scanner's state in the fourth status panel; the definition window
// ("Series.Define") opened from it, whose closing reloads the tree on the series' path. A scanner
// coming or going (a device event) loads the measurements anew. Main thread only.
class TFormSeriesData : public TFormSeries
{
    Q_OBJECT

public:
    // places: where scanners are looked for.
    TFormSeriesData(QWidget *owner, const TSeriesProgram &program,
                    TScanPlaces places = TScanPlaces::System());
    ~TFormSeriesData() override;

    TSeriesMainSync &SeriesMain() const { return *FSeriesMain; }
    QTreeView *TreeView() const { return FTreeView; }
    TFrameProperties &FrameProp() const { return *FFrameProp; }
    QLabel *ScannerPanel() const { return FScannerPanel; }

    void SetOptions(TROptions options) override;
    TROptions GetOptions() const override;

    // The definitions changed: the tree is loaded anew and reselects the series' path.
    void AfterDataDef();
    // Devices came or went: a lost scanner is shown, a found one loads the measurements anew.
    void DeviceChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void AfterShow() override;
    bool HasChanges(int kind) const override;
    const TSyncList &Synchronize() override;
    std::unique_ptr<TPainter> CreatePainter() override;
    void FilesLoaded() override;
    void CloseEdit() override;
    void AfterExport(const QString &fileName) override;
    const PRule &SeriesRule() const override;
    int SeriesBlockNr() const override;
    bool ReloadFile(const QString &fileName) override;
    void CloseSeries() override;
    void FillRoutingForm(IRoutingForm &form) override;
    void ShowReview(const TReviewItem &item) override;
    // A measurement of a stored pass is built from the database for the main window.
    void ShowFile(TSyncItem *item) override;

private:
    void TreeSwitch(const TNodePath &selection);
    bool CanMeasChange();
    void ReviewsChanged();
    void ShowScannerReview();
    void ShowDefine();
    void ShowInactiveExecute(bool checked);

    std::unique_ptr<TSeriesMainSync> FSeriesMain;
    QTreeView *FTreeView;
    TFrameProperties *FFrameProp;
    QLabel *FScannerPanel;
    std::unique_ptr<TScanNotify> FScanNotify;
};
