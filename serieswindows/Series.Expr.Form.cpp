/*
 * Couples one TSeriesExpr, which holds the common rule, the points and the measurements, to a
 * properties frame, a note frame and the lists of the base window. Opening a template loads the
 * rule and binds both frames to it; saving runs the other way, from the frames into the rule and
 * from there into the file. The properties frame depends on the standard and can be absent before
 * the first template and after CloseSeries, so its users test it for null. Unsaved template work
 * is spread over the point list, the frame's flag, FBemDirty and the routing flag.
 */
#include "serieswindows/Series.Expr.Form.h"

#include "app/limits/Frame_Note.h"
#include "app/limits/Frame_Prop.h"
#include "app/limits/Rule.Forms.h"
#include "app/paint/Paint.Report.h"
#include "app/paint/Paint.Tz.h"
#include "app/paint/Paint.h"
#include "database/Data.Main.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/RegBinary.h"
#include "foundation/registry/RegItem.h"
#include "foundation/registry/RegNode.h"
#include "foundation/startup/ProductKey.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rule.Result.h"
#include "series/Series.Common.h"
#include "series/Series.Expr.Sync.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "serieswindows/Series.Frame.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/FormLook.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/controls/RichEditX.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {
const QString Caption = QStringLiteral("Messreihe");
const QString NoteHint = QStringLiteral("Bemerkungen zu dieser Messreihe");

// Days since 1899-12-30, as the properties keep their date.
double Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // A day has 86400000 ms, so a distance of 216000000 ms gives 2.5: two whole days and twelve
    // hours.
    return double(base.msecsTo(now)) / 86400000.0;
}
} // namespace

// The base constructor has already made the splitter, menus, lists and left panel; only the parts
// for templates are added here. The properties frame is not made yet, because its class depends on
// the standard of the rule.
TFormSeriesExpr::TFormSeriesExpr(QWidget *owner, const TSeriesProgram &program)
    : TFormSeries(owner, program), FPanelProp(new QWidget(PanelLeft()))
{
    setObjectName(QStringLiteral("FormSeriesExpr"));
    auto common = std::make_unique<TSerialCommon>(tmExpress, false, GetSchema());
    // The callbacks are set before common is moved on. The move passes the pointer and not the
    // object, so the bound agent stays the same one.
    BindMessAgent(common->Agents()->MessAgent());
    FSeriesExpr = std::make_unique<TSeriesExpr>(std::move(common));
    TSerialCommon &serial = FSeriesExpr->Common();
    TListFactory::AttachTable(&serial.Agents()->PunktAgent(), FrameSeries().ListPunkt(),
                              &FrameSeries().ImagesPunkt());
    TListFactory::AttachTable(&serial.Agents()->MessAgent(), FrameSeries().ListMess(),
                              &FrameSeries().ImagesMess());
    FrameSeries().FitPunktColumns();
    // The handler captures the window, which is why the destructor clears it. It is set before
    // Start so that reviews raised from then on reach the status bar.
    serial.Reviews().OnUpdate = [this](TReviews &, TReview) { ShowReviews(FSeriesExpr->Common()); };
    serial.Start();

    // The two items belong to FDefaultFile and FROptions. Code that changes one of these fields
    // assigns it first and calls Write afterwards, as SetOptions and CloseSeries do.
    FRegNode =
        std::make_unique<TRegNode>(HKEY_CURRENT_USER, ProductKey() + QStringLiteral("\\Reihe"), TRegFlags{});
    FRegNode->Append(
        std::make_unique<TRegItem<QString>>(QStringLiteral("Vorlage"), FDefaultFile, QString(), TRegFlags{}));
    FRegNode->Append(std::make_unique<TRegItem<TROptions>>(QStringLiteral("Settings"), FROptions, TROptions(),
                                                           TRegFlags{rfAsBinary}));
    FRegNode->Read();

    auto *labelProp = new QLabel(QStringLiteral("Gemeinsame Eigenschaften"), PanelLeft());
    labelProp->setObjectName(QStringLiteral("LabelProp"));
    FPanelProp->setObjectName(QStringLiteral("PanelProp"));
    auto *propLayout = new QVBoxLayout(FPanelProp);
    propLayout->setContentsMargins(0, 0, 0, 0);
    auto *panelNote = new QWidget(FPanelProp);
    panelNote->setObjectName(QStringLiteral("PanelNote"));
    auto *noteLayout = new QVBoxLayout(panelNote);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    // The note takes the stretch; SetupFrameProp later inserts the properties frame at index 0,
    // above it.
    propLayout->addWidget(panelNote, 1);
    PanelLeft()->layout()->addWidget(labelProp);
    PanelLeft()->layout()->addWidget(FPanelProp);

    FFrameNote = new TFrameNote(panelNote);
    FFrameNote->RichEdit()->setToolTip(NoteHint);
    if (auto *label = FFrameNote->findChild<QLabel *>(QStringLiteral("LabelNote")))
        label->setText(NoteHint + QLatin1Char(':'));
    // Starting to edit the note closes an open entry in the properties; only a real change of the
    // text marks the remark as unsaved.
    FFrameNote->OnEdit = [this](TFrameNote &) { CloseEdit(); };
    FFrameNote->OnChange = [this](TFrameNote &) { FBemDirty = true; };
    noteLayout->addWidget(FFrameNote);
    setTabOrder(FFrameNote, FrameSeries().ListPunkt());
    setTabOrder(FrameSeries().ListPunkt(), FrameSeries().ListMess());

    const auto add = [this](const char *name, const QString &caption, const QString &hint,
                            void (TFormSeriesExpr::*handler)()) {
        QAction *action = AddAction(name, caption, hint);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QAction *openVorlage = add("ActionOpenVorlage", QStringLiteral("Vorlage öffnen"), QString(),
                               &TFormSeriesExpr::OpenVorlageExecute);
    QAction *saveVorlage = add("ActionSaveVorlage", QStringLiteral("Vorlage speichern"), QString(),
                               &TFormSeriesExpr::SaveVorlageExecute);
    QAction *saveAsVorlage = add("ActionSaveAsVorlage", QStringLiteral("Vorlage speichern unter .."),
                                 QString(), &TFormSeriesExpr::SaveAsVorlageExecute);
    QAction *unsync =
        add("ActionUnsync", QStringLiteral("Zuordnungen aufheben"),
            QStringLiteral("Bei allen Messungen die Zuodnung entfernen"), &TFormSeriesExpr::UnsyncExecute);
    QMenu *file = Menu(QStringLiteral("MenuDatei"));
    // With an empty menu value(0) is null and the insertions append; otherwise the template
    // entries and their separator stand above the first entry.
    QAction *first = file->actions().value(0);
    file->insertActions(first, {openVorlage, saveVorlage, saveAsVorlage});
    file->insertSeparator(first);
    Menu(QStringLiteral("MenuBearbeiten"))->addAction(unsync);
    UpdateCaption();
}

// Members such as FSeriesExpr are destroyed before QWidget deletes its children. The frame edits
// the rule of that series, so it is deleted here while the rule still exists. After CloseSeries
// the pointer is null and the delete does nothing.
TFormSeriesExpr::~TFormSeriesExpr()
{
    FSeriesExpr->Common().Reviews().OnUpdate = {};
    delete FFrameProp;
    FFrameProp = nullptr;
}

QFileDialog &TFormSeriesExpr::OpenVorlageDialog()
{
    // Made at first use and kept as a child of the window, so later calls get the same dialog
    // back.
    if (!FOpenVorlageDialog) {
        FOpenVorlageDialog = new QFileDialog(this, QStringLiteral("Vorlage öffnen"));
        FOpenVorlageDialog->setObjectName(QStringLiteral("OpenVorlageDialog"));
        FOpenVorlageDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return *FOpenVorlageDialog;
}

QFileDialog &TFormSeriesExpr::SaveVorlageDialog()
{
    if (!FSaveVorlageDialog) {
        FSaveVorlageDialog = new QFileDialog(this, QStringLiteral("Vorlage speichern"));
        FSaveVorlageDialog->setObjectName(QStringLiteral("SaveVorlageDialog"));
        FSaveVorlageDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return *FSaveVorlageDialog;
}

// Keeps the field, the series and the registry in step. AfterShow also calls this with the
// window's own options, which brings the values read at construction into the series.
void TFormSeriesExpr::SetOptions(TROptions options)
{
    FROptions = options;
    FSeriesExpr->SetOptions(options);
    FRegNode->Write();
}

const PRule &TFormSeriesExpr::SeriesRule() const
{
    return FSeriesExpr->Rule();
}

int TFormSeriesExpr::SeriesBlockNr() const
{
    return FSeriesExpr->Common().Validate()->BlockNr();
}

// The order matters: the series needs a rule and must be open before a template is loaded into it.
// The rule starts with the standard of the main window's measurement, or with the default standard
// when there is no main window or no rule there.
void TFormSeriesExpr::AfterShow()
{
    TFormSeries::AfterShow();
    const PRule mainRule = MainForm() ? MainForm()->Meas().MeasFile().GetRule() : PRule();
    FSeriesExpr->CreateRule(mainRule ? mainRule->Richtlinie() : DefaultStandard());
    FSeriesExpr->OpenSeries();
    // The base class has applied the options once already, but before the rule was created and the
    // series opened.
    SetOptions(GetOptions());
    // Taking the name out of FStartFile makes it count for one show only; a later show falls back
    // to the default template.
    const QString startFile = std::exchange(FStartFile, QString());
    if (startFile.isEmpty())
        OpenTemplate(FDefaultFile);
    else
        OpenStartTemplate(startFile);
}

void TFormSeriesExpr::StartCommand(const QString &command)
{
    if (command.isEmpty())
        return;
    // Before the window is visible there is no open series to load into, so the name waits in
    // FStartFile for AfterShow.
    if (!isVisible()) {
        FStartFile = command;
        return;
    }
    // Every later start hands the first one's command on: the template open already is not read again.
    const QString open = FSeriesExpr->TemplateFileName();
    // Absolute paths are compared, so a relative and a full name of the same file count as equal.
    if (!open.isEmpty() && QFileInfo(open).absoluteFilePath() == QFileInfo(command).absoluteFilePath())
        return;
    OpenStartTemplate(command);
}

void TFormSeriesExpr::OpenStartTemplate(const QString &fileName)
{
    try {
        OpenTemplate(fileName);
    } catch (const std::exception &error) {
        // Said here, so that the start goes on to take the main window's block without the template.
        TMessageDialog::Error(error);
        if (TFormManager *manager = TFormManager::Instance())
            for (const char *name : {"Series.Expr", "Series.Data"})
                if (TFormLook *look = manager->TryFindLook(QString::fromLatin1(name));
                    look && look->Form() == this && look->Command() == fileName)
                    look->SetCommand(QString());
    }
}

bool TFormSeriesExpr::event(QEvent *event)
{
    if (event->type() == TRuleChangeEvent::EventType) {
        StandardChanged(static_cast<TRuleChangeEvent *>(event)->Standard);
        return true;
    }
    return TFormSeries::event(event);
}

// The frame is switched first, because the series then takes its new rule from the frame. Without
// a frame the series rule stays as it is.
void TFormSeriesExpr::StandardChanged(TRichtlinie standard)
{
    SetupFrameProp(standard);
    if (FFrameProp)
        FSeriesExpr->ChangeRule(FFrameProp->Rule());
    // Standards with this chart style do not use the four-line report, so the choice is switched
    // off.
    if (StandardChartStyle(standard) == cs1Only)
        Set4Lines(false);
}

// There are three outcomes. Without a frame, a new one is made and loaded from the series rule.
// With a frame of the right class, the trial instance is deleted and RuleChange gets null. With a
// frame of another class, RuleChange gets both the standard and the new frame while the old one
// still exists, and only then is the old one deleted. If the standard has no frame class, the
// present frame stays.
void TFormSeriesExpr::SetupFrameProp(TRichtlinie standard)
{
    const CFrameProp frameClass = GetFramePropClass(standard);
    if (!frameClass)
        return;
    // A frame of the standard's class only switches its rule; another class needs a frame of its own.
    TFrameProp *made = nullptr;
    const QMetaObject *wanted = nullptr;
    if (FFrameProp) {
        // The class is known only as a function that creates a frame, so an instance without a
        // parent is made to compare the meta objects.
        made = frameClass(nullptr);
        wanted = made->metaObject();
        if (wanted == FFrameProp->metaObject()) {
            delete made;
            made = nullptr;
        }
    } else {
        made = frameClass(nullptr);
    }
    if (FFrameProp)
        FFrameProp->RuleChange(standard, made);
    if (!made)
        return;
    if (FFrameProp)
        delete FFrameProp;
    else
        made->BeforeEdit(FSeriesExpr->Rule(), true, false);
    FFrameProp = made;
    FFrameProp->setParent(FPanelProp);
    // The cast relies on the constructor having given FPanelProp a QVBoxLayout.
    static_cast<QVBoxLayout *>(FPanelProp->layout())->insertWidget(0, FFrameProp);
    FFrameProp->show();
    // The frame comes after the splitter shared out the window: the panel grows to show its fields.
    FitLeftPanel();
    // The lists get their new room once the frame's layout has run.
    QTimer::singleShot(0, &FrameSeries(), &TFrameSeries::WidenPunkt);
    // Continues the tab order set up in the constructor: properties, note, points, measurements.
    setTabOrder(FFrameProp, FFrameNote);
}

void TFormSeriesExpr::OpenTemplate(const QString &fileName)
{
    // Without a frame no template has been shown yet, so there is nothing to ask about. The
    // question comes before LoadTemplate, which replaces the rule's contents.
    if (FFrameProp && !QuerySave(1))
        return;
    const TSeriesExpr::TTemplateLayout layout = FSeriesExpr->LoadTemplate(fileName);
    SetRouting(layout.Routing);
    SetReportType(layout.ReportType);
    const PRule &rule = FSeriesExpr->Rule();
    // The frame always edits the series rule, whichever template came before.
    if (!FFrameProp || FFrameProp->Richtlinie() != rule->Richtlinie()) {
        // With the pointer cleared, SetupFrameProp takes its path for a first frame and fills it
        // from the series rule instead of carrying over the old frame's entries.
        delete FFrameProp;
        FFrameProp = nullptr;
        SetupFrameProp(rule->Richtlinie());
    }
    BindFrameProp(false);
    if (StandardChartStyle(rule->Richtlinie()) == cs1Only)
        Set4Lines(false);
    // The remark is also kept as the note's standard text, which FilesLoaded puts back for the
    // next set of files.
    FFrameNote->SetStandard(rule->Bemerkung);
    FFrameNote->SetText(rule->Bemerkung);
    // Filling the frames can raise their change events, so the flags are cleared last.
    if (FFrameProp)
        FFrameProp->SetDirty(false);
    SetRoutDirty(false);
    FBemDirty = false;
    UpdateCaption();
}

void TFormSeriesExpr::BindFrameProp(bool dirty)
{
    if (!FFrameProp)
        return;
    FFrameProp->BeforeEdit(FSeriesExpr->Rule(), true, dirty);
    // The frame shows an empty date as now, to the second: taken at once, it is no change of the user's.
    if (!dirty) {
        FFrameProp->CloseEdit();
        FFrameProp->SetDirty(false);
    }
}

// CloseEdit ends an open entry and SaveEdit moves the fields into the rule; both must come before
// the file is written. The flags are cleared after the write, so an exception from it leaves the
// template marked as changed.
void TFormSeriesExpr::SaveTemplate(const QString &fileName)
{
    const PRule &rule = FSeriesExpr->Rule();
    if (FFrameProp) {
        FFrameProp->CloseEdit();
        FFrameProp->SaveEdit();
    }
    rule->Bemerkung = FFrameNote->Text();
    FSeriesExpr->SaveTemplate(fileName, {Routing(), ReportType()});
    if (FFrameProp)
        FFrameProp->SetDirty(false);
    SetRoutDirty(false);
    FBemDirty = false;
    UpdateCaption();
}

void TFormSeriesExpr::UpdateCaption()
{
    const QString fileName = FSeriesExpr->TemplateFileName();
    // Only the last suffix is dropped: a file "Halle.neu.xyz" gives "Messreihe  [Halle.neu]".
    setWindowTitle(fileName.isEmpty() ? Caption
                                      : Caption + QStringLiteral("  [") +
                                            QFileInfo(fileName).completeBaseName() + QLatin1Char(']'));
}

void TFormSeriesExpr::OpenVorlageExecute()
{
    QString fileName = FSeriesExpr->TemplateFileName();
    if (ExecOpenDialogFrom(OpenVorlageDialog(), ftQzrx, fileName, fileName))
        OpenTemplate(fileName);
}

void TFormSeriesExpr::SaveVorlageExecute()
{
    const QString fileName = FSeriesExpr->TemplateFileName();
    // A new template has no name yet and must be given one first.
    if (fileName.isEmpty())
        SaveAsVorlageExecute();
    else
        SaveTemplate(fileName);
}

void TFormSeriesExpr::SaveAsVorlageExecute()
{
    QString fileName = FSeriesExpr->TemplateFileName();
    if (!ExecSaveDialogFrom(SaveVorlageDialog(), ftQzrx, fileName, fileName))
        return;
    // Reached only after the dialog was accepted, so cancelling leaves the present template and
    // its name alone.
    FSeriesExpr->NewTemplate(fileName);
    SaveTemplate(fileName);
}

void TFormSeriesExpr::UnsyncExecute()
{
    // The returned items can carry new file names, which the main window has to learn.
    NotifyMoved(FSeriesExpr->UnsyncMessungen(*this, Messungen().Context));
}

void TFormSeriesExpr::FilesLoaded()
{
    FSeriesExpr->LoadMeasures(Messungen());
    TRule &rule = *FSeriesExpr->Rule();
    // A time of 0 means that none is set; a time the template or the user has given is kept.
    if (rule.Prop.Bas.Zeitpunkt == 0)
        rule.Prop.Bas.Zeitpunkt = Now();
    if (FFrameProp) {
        // Binding shows the rule as it is after loading. The frame's own flag is passed in, so
        // earlier changes by the user still count as unsaved.
        BindFrameProp(FFrameProp->Dirty());
        FFrameProp->EditPruefer->setFocus();
    }
    // Each new set of files starts with the template's remark again.
    FFrameNote->SetText(FFrameNote->Standard());
}

bool TFormSeriesExpr::TemplateChanges() const
{
    return FSeriesExpr->IsDirty(TListType::ltPunkt) || (FFrameProp && FFrameProp->Dirty()) || FBemDirty ||
           RoutDirty();
}

// Kind 0 asks about the measurement list, 1 about the template and 2 about both. The option
// roNoConfProp silences the template part only: kind 2 then still reports changed measurements,
// while kind 1 is false.
bool TFormSeriesExpr::HasChanges(int kind) const
{
    const bool templateChanges =
        (kind == 1 || kind == 2) && !FROptions.contains(roNoConfProp) && TemplateChanges();
    switch (kind) {
    case 0:
        return FSeriesExpr->IsDirty(TListType::ltMess);
    case 1:
        return templateChanges;
    default:
        return templateChanges || FSeriesExpr->IsDirty(TListType::ltMess);
    }
}

// Runs before each action, through AddAction, and when the window closes. Besides ending the entry
// in the frame it resets measuring point and kind in the rule, which holds what is common to all
// measurements.
void TFormSeriesExpr::CloseEdit()
{
    if (const PRule &rule = FSeriesExpr->Rule()) {
        TRule::ClearStr(rule->Prop.Bas.Messpunkt);
        rule->SetMeasKind(0);
    }
    if (FFrameProp)
        FFrameProp->CloseEdit();
}

const TSyncList &TFormSeriesExpr::Synchronize()
{
    // The series compares the files with its rule, so entries still in the frame must get there
    // first.
    if (FFrameProp)
        FFrameProp->SaveEdit();
    return FSeriesExpr->Synchronisierung(*this, Messungen().Context);
}

std::unique_ptr<TPainter> TFormSeriesExpr::CreatePainter()
{
    if (FFrameProp)
        FFrameProp->SaveEdit();
    std::unique_ptr<TPainter> painter;
    if (ReportType() == repUser)
        painter = CreateTzReport(FSeriesExpr->BuildResultSet());
    // Serves the repAll and repSingle types and also steps in when CreateTzReport gives no
    // painter. Its last argument is true for the four-line form.
    if (!painter)
        painter = std::make_unique<TPaintReport>(
            FSeriesExpr->BuildResultSet(), BuildCharts(FSeriesExpr->DataList()), ReportType() == repAll);
    TPropList &props = painter->PropList();
    props.Add(QStringLiteral("PlainNote"), FFrameNote->RichEdit()->toPlainText());
    FSeriesExpr->Rule()->Bemerkung = FFrameNote->Text();
    if (FFrameProp)
        FFrameProp->GetPropList(props);
    FSeriesExpr->GetPropList(props);
    FBemDirty = false;
    return painter;
}

void TFormSeriesExpr::FillRoutingForm(IRoutingForm &form)
{
    // The base class sets subject and template; the properties added here come from the note, the
    // frame and the point list.
    TFormSeries::FillRoutingForm(form);
    TPropList &props = form.PropList();
    props.Add(QStringLiteral("Note"), QStringLiteral("Bemerkungen"), FFrameNote->Text());
    props.Add(QStringLiteral("File"), Routing());
    if (FFrameProp)
        FFrameProp->GetPropList(props);
    FSeriesExpr->Common().Agents()->PunktAgent().GetPropList(props);
}

bool TFormSeriesExpr::ReloadFile(const QString &fileName)
{
    // Files that are not part of this series are left alone, which the result tells the caller.
    if (FSeriesExpr->DataList().Find(fileName).Item == nullptr)
        return false;
    FSeriesExpr->Common().Agents()->MessAgent().Update(fileName);
    return true;
}

void TFormSeriesExpr::CloseSeries()
{
    FSeriesExpr->CloseSeries();
    const QString fileName = FSeriesExpr->TemplateFileName();
    // A series without a saved template keeps the earlier default for the next start.
    if (!fileName.isEmpty())
        FDefaultFile = fileName;
    FRegNode->Write();
    delete FFrameProp;
    // The null pointer lets the destructor run without a second delete, and lets a later
    // OpenTemplate build a new frame without asking about changes.
    FFrameProp = nullptr;
    FFrameNote->Close();
}

// The actions open up in three steps: an error leaves only opening, a conflict also allows
// synchronising, and only a series without either can be reported.
void TFormSeriesExpr::ShowReview(const TReviewItem &item)
{
    if (item.Error)
        UpdateActions(sfOpen);
    else if (FSeriesExpr->Common().Validate()->Conflict())
        UpdateActions(sfOpen | sfSync);
    else
        UpdateActions(sfOpen | sfSync | sfReport);
}
