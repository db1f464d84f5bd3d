#pragma once

#include "series/Series.Types.h"
#include "serieswindows/Series.Form.h"

#include <memory>

class QFileDialog;
class QLabel;
class TFrameNote;
class TFrameProp;
class TRegNode;
class TSeriesExpr;
struct TReviewItem;

// The window of the express series ("Series.Expr"): a template's common properties and remark on the
// left, its points beside the measurement files, the template opened, saved and saved under a new name,
// the pairing of the files released. The template opened last and the options are kept for the next
// start. Main thread only.
class TFormSeriesExpr : public TFormSeries
{
    Q_OBJECT

public:
    TFormSeriesExpr(QWidget *owner, const TSeriesProgram &program);
    ~TFormSeriesExpr() override;

    TSeriesExpr &SeriesExpr() const { return *FSeriesExpr; }
    TFrameProp *FrameProp() const { return FFrameProp; }
    TFrameNote &FrameNote() const { return *FFrameNote; }
    bool BemDirty() const { return FBemDirty; }
    const QString &DefaultFile() const { return FDefaultFile; }

    // Opens that template (a new one for an empty name), unless unsaved changes of the template are
    // to be kept.
    void OpenTemplate(const QString &fileName);
    void SaveTemplate(const QString &fileName);

    void SetOptions(TROptions options) override;
    TROptions GetOptions() const override { return FROptions; }

    QFileDialog &OpenVorlageDialog();
    QFileDialog &SaveVorlageDialog();

protected:
    void AfterShow() override;
    bool HasChanges(int kind) const override;
    const TSyncList &Synchronize() override;
    std::unique_ptr<TPainter> CreatePainter() override;
    void FilesLoaded() override;
    void CloseEdit() override;
    void AfterExport(const QString &) override {}
    const PRule &SeriesRule() const override;
    int SeriesBlockNr() const override;
    bool ReloadFile(const QString &fileName) override;
    void CloseSeries() override;
    void StartCommand(const QString &command) override;
    void FillRoutingForm(IRoutingForm &form) override;
    bool event(QEvent *event) override;
    void ShowReview(const TReviewItem &item) override;

private:
    // Opens the template a start named; one that does not open is reported and forgotten as the
    // window's start command, which the form manager would hand on with every later start.
    void OpenStartTemplate(const QString &fileName);
    // The properties frame of the standard: kept when it is of the standard's class, else made anew.
    void SetupFrameProp(TRichtlinie standard);
    void StandardChanged(TRichtlinie standard);
    // The frame edits the series rule; unless dirty, what it shows counts as unchanged.
    void BindFrameProp(bool dirty);
    void UpdateCaption();
    bool TemplateChanges() const;
    void OpenVorlageExecute();
    void SaveVorlageExecute();
    void SaveAsVorlageExecute();
    void UnsyncExecute();

    std::unique_ptr<TSeriesExpr> FSeriesExpr;
    std::unique_ptr<TRegNode> FRegNode;
    QWidget *FPanelProp;
    TFrameProp *FFrameProp = nullptr;
    TFrameNote *FFrameNote;
    QString FDefaultFile;
    QString FStartFile;
    bool FBemDirty = false;
    TROptions FROptions;
    QFileDialog *FOpenVorlageDialog = nullptr;
    QFileDialog *FSaveVorlageDialog = nullptr;
};
