/*
 * Builds and runs the properties dialog of a measurement. TProperties::Edit creates the form, lets
 * the given factory make the frame, binds it to the rule, fills in file facts and remark, and
 * works out after OK what changed. While the dialog runs, a TRuleChangeEvent either rebinds the
 * frame or replaces it by one of another class. SaveClick, StandardClick and ShowMeasPoints work
 * on the frame of the moment, so SetFrame has to come first.
 */
#include "app/limits/Form_Prop.h"

#include "app/limits/Frame_Prop.h"
#include "foundation/base/PathUtils.h"
#include "foundation/base/Versions.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_Prop", text);
}

QLabel *Caption(QWidget *page, const QString &text, int y)
{
    auto *label = new QLabel(text, page);
    label->move(64, y);
    return label;
}

QLabel *Value(QWidget *page, const char *name, int y, int width = 281)
{
    auto *label = new QLabel(page);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(150, y, width, 17);
    return label;
}

// Zero or a negative time gives an empty text instead of a date at the start of the day count.
QString TimeText(double time)
{
    return time > 0 ? QLocale().toString(DaysToDateTime(time), QStringLiteral("dddd, d.MMMM yyyy  h:mm.ss"))
                    : QString();
}

} // namespace

// The scan code is appended in every mode: smNone with code "A1" gives "Nein,    Scan Code: A1",
// smDataBase with data set 7 and no code gives "Ja (7)".
QString SyncText(const TSyncInfo &sync, const QString &scanCode)
{
    const QString scan = scanCode.isEmpty() ? QString() : QStringLiteral(",    Scan Code: ") + scanCode;
    switch (sync.SyncMode) {
    case smDataBase:
        return QStringLiteral("%1 (%2)%3").arg(Tr("Ja")).arg(sync.DataSet).arg(scan);
    case smExpress:
        return Tr("Ja") + scan;
    case smUnSync:
        return QStringLiteral("%1 (%2)%3").arg(Tr("gelöscht")).arg(sync.DataSet).arg(scan);
    case smNone:
        break;
    }
    return Tr("Nein") + scan;
}

TFormProp::TFormProp(QWidget *parent) : TFormButtons(parent)
{
    setObjectName(QStringLiteral("FormProp"));
    setWindowTitle(Tr("Eigenschaften"));
    setToolTip(Tr("Eigenschaften der Messung"));
    PageControl = new QTabWidget(ClientArea());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(PageControl);

    FPageMessung = new QWidget;
    FPageMessung->setObjectName(QStringLiteral("TabSheetMessung"));
    FPageMessung->setToolTip(Tr("Eigenschaften der Messung"));
    PageControl->addTab(FPageMessung, Tr("&Messung"));

    TabSheetBemerkung = new QWidget;
    TabSheetBemerkung->setObjectName(QStringLiteral("TabSheetBemerkung"));
    TabSheetBemerkung->setToolTip(Tr("Zusätzlicher Kommentar"));
    PageControl->addTab(TabSheetBemerkung, Tr("&Bemerkungen"));
    FrameNote = new TFrameRichEdit(TabSheetBemerkung);
    FrameNote->setObjectName(QStringLiteral("FrameNote"));
    auto *noteLayout = new QVBoxLayout(TabSheetBemerkung);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(FrameNote);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == TabSheetBemerkung)
            FrameNote->Editor()->setFocus();
    });

    auto *datei = new QWidget;
    datei->setObjectName(QStringLiteral("TabSheetDatei"));
    datei->setToolTip(Tr("Eigenschaften der Datei"));
    PageControl->addTab(datei, Tr("&Datei"));
    int y = 20;
    // Places one caption and value pair at y and moves y down by 22 for the next, so the order of
    // the calls is the order on the page.
    const auto row = [&](const QString &caption, const char *name) {
        Caption(datei, caption, y);
        QLabel *value = Value(datei, name, y);
        y += 22;
        return value;
    };
    StaticTextName = row(Tr("Name:"), "StaticTextName");
    StaticTextOrt = row(Tr("Ort:"), "StaticTextOrt");
    StaticTextOrt->setWordWrap(true);
    StaticTextOrt->setFixedHeight(59);
    // Room for the taller folder label: it starts at 42 and is 59 high, so it ends at 101, and the
    // version row follows at 42 + 22 + 40 = 104.
    y += 40;
    StaticTextVersion = row(Tr("Version:"), "StaticTextVersion");
    StaticTextErstellt = row(Tr("Erstellt:"), "StaticTextErstellt");
    StaticTextGeaendert = row(Tr("Geändert:"), "StaticTextGeaendert");
    StaticTextGroesse = row(Tr("Größe:"), "StaticTextGroesse");
    // Narrowed to end at 150 + 121 = 271, because the check box starts at 280 in the same row; y -
    // 22 below goes back to that row.
    StaticTextGroesse->setFixedWidth(121);
    CheckBoxCompress = new QCheckBox(Tr("Komprimierung"), datei);
    CheckBoxCompress->setObjectName(QStringLiteral("CheckBoxCompress"));
    CheckBoxCompress->move(280, y - 22);
    StaticTextSync = row(Tr("Synchron:"), "StaticTextSync");
    StaticTextSync->setToolTip(Tr("Synchronisierungs - Status"));
    y += 8;
    StaticTextUser = row(Tr("Zuletzt gespeichert:"), "StaticTextUser");

    auto *punkte = new QWidget;
    punkte->setObjectName(QStringLiteral("TabSheetPunkte"));
    punkte->setToolTip(Tr("Liste der Messpunkte"));
    PageControl->addTab(punkte, Tr("Mess&punkte"));
    new QLabel(Tr("Messpunkte"), punkte);
    StaticTextRicht = new QLabel(punkte);
    StaticTextRicht->setObjectName(QStringLiteral("StaticTextRicht"));
    StaticTextRicht->setAlignment(Qt::AlignRight);
    StaticTextRicht->setGeometry(150, 0, 220, 17);
    EditMesspunkte = new QPlainTextEdit(punkte);
    EditMesspunkte->setObjectName(QStringLiteral("EditMesspunkte"));
    EditMesspunkte->setGeometry(8, 20, 337, 193);
    // Each edit goes straight to the frame, one name per line. The frame is still null until
    // SetFrame has run, hence the check.
    connect(EditMesspunkte, &QPlainTextEdit::textChanged, this, [this] {
        if (FFrameProp)
            FFrameProp->SetMesspunkte(EditMesspunkte->toPlainText().split(QLatin1Char('\n')));
    });
    connect(ButtonSave(), &QPushButton::clicked, this, &TFormProp::SaveClick);
    connect(ButtonStandard(), &QPushButton::clicked, this, &TFormProp::StandardClick);
    resize(416, 340 + 45);
}

void TFormProp::SaveClick()
{
    if (!TMessageDialog::Confirm(Tr("Aktuelle Eigenschaften als zukünftigen Standard speichern?"), false))
        return;
    TRule &rule = *FFrameProp->Rule();
    TProp defaults;
    QString remark;
    // The stored defaults are the base that GetData writes over, so a property the frame does not
    // fill keeps its stored value. The remark read here is not used; the new one comes from
    // FrameNote.
    rule.GetDefProp(defaults, remark);
    FFrameProp->GetData(defaults);
    rule.SetDefProp(defaults, FrameNote->Text());
}

void TFormProp::StandardClick()
{
    TProp prop;
    // The frame's present values go in first, so that what GetDefProp leaves alone, such as the
    // time of measurement, is still there when the frame is filled again.
    FFrameProp->GetData(prop);
    QString remark;
    FFrameProp->Rule()->GetDefProp(prop, remark);
    FrameNote->SetText(remark);
    FFrameProp->SetData(prop);
}

void TFormProp::SetFrame(CFrameProp frameClass)
{
    // Kept so that a later rule change can tell whether the new standard needs another frame
    // class.
    FFrameClass = frameClass;
    FFrameProp = frameClass(FPageMessung);
    FFrameProp->move(0, 0);
    FFrameProp->show();
}

void TFormProp::ShowMeasPoints()
{
    // Filling the edit would otherwise fire textChanged and write the names just read back into
    // the frame.
    const QSignalBlocker quiet(EditMesspunkte);
    EditMesspunkte->setPlainText(FFrameProp->GetMesspunkte().join(QLatin1Char('\n')));
    StaticTextRicht->setText(QStringLiteral("[%1]").arg(FFrameProp->Rule()->Law));
}

void TFormProp::ShowFileInfo(const TFileInfo &info, const QString &scanCode)
{
    const QString bare = ExtractBareFileName(info.FileName);
    setWindowTitle(Tr("Eigenschaften von \"%1\"").arg(bare));
    StaticTextName->setText(bare);
    // The zero-width space after each slash gives the label places to wrap; a long path without
    // blanks would otherwise not break.
    StaticTextOrt->setText(ExtractFolder(info.FileName).replace(QLatin1Char('/'), QStringLiteral("/\u200b")));
    QString version = info.FileVers;
    // A major version of 0 leaves out the bracket with the program's name and version.
    if (info.AppVers.Major != 0)
        version += QStringLiteral("      (") + info.FileApp + QStringLiteral(": ") +
                   VersionToStr(info.AppVers) + QLatin1Char(')');
    StaticTextVersion->setText(version);
    StaticTextErstellt->setText(TimeText(info.FileProp.CreationTime));
    StaticTextGeaendert->setText(TimeText(info.FileProp.WriteTime));
    StaticTextGroesse->setText(Tr("%1 Bytes").arg(info.FileProp.FileSize));
    CheckBoxCompress->setChecked(info.Compress);
    StaticTextUser->setText(info.FileUser);
    StaticTextSync->setText(SyncText(info.SyncInfo, scanCode));
}

// Takes the rule change event itself and leaves all others to the base class.
bool TFormProp::event(QEvent *event)
{
    if (event->type() != TRuleChangeEvent::EventType)
        return TFormButtons::event(event);
    const TRichtlinie standard = static_cast<TRuleChangeEvent *>(event)->Standard;
    const CFrameProp frameClass = GetFramePropClass(standard);
    // A standard without a property frame leaves the present frame in place; the event still
    // counts as handled.
    if (!frameClass)
        return true;
    if (frameClass != FFrameClass) {
        // SetFrame overwrites FFrameProp, so the old frame is remembered first. It then gets its
        // successor as the second argument of RuleChange, which needs both frames alive.
        TFrameProp *old = FFrameProp;
        SetFrame(frameClass);
        old->RuleChange(standard, FFrameProp);
        // The old frame may still be inside the handling of its own controls.
        old->hide();
        old->deleteLater();
    } else {
        FFrameProp->RuleChange(standard, nullptr);
    }
    // The names and the law shown belong to the rule, so they are read again from whichever frame
    // is now in place.
    ShowMeasPoints();
    return true;
}

bool TProperties::Edit(const PRule &rule, TFileInfo &fileInfo, CFrameProp frameClass, PRule &newRule)
{
    // Cleared before anything can fail, so the caller finds it empty after a refusal, a cancel or
    // an edit within the same standard.
    newRule.reset();
    if (!frameClass)
        throw EMorvellant(Tr("Für die Richtlinie \"%1\" gibt es keinen Eigenschaften-Dialog.")
                              .arg(StandardName(rule->Richtlinie())));
    TFormProp form;
    form.SetFrame(frameClass);
    // ShowMeasPoints reads the rule through the frame, so the frame has to be bound before it.
    form.FrameProp()->BeforeEdit(rule, false, false);
    form.ShowMeasPoints();
    form.ShowFileInfo(fileInfo, rule->PropX.ScanCode);
    form.FrameNote->SetText(rule->Bemerkung);
    // The editor writes RTF in its own words; only a remark that differs from what it showed is a change.
    const QString shown = form.FrameNote->Text();
    form.FrameNote->Editor()->setToolTip(form.toolTip());
    form.PageControl->setToolTip(form.toolTip());
    UpdatePanelOC(form, form.palette().color(QPalette::Window));
    if (form.exec() != QDialog::Accepted)
        return false;
    // Fetched only after exec, since a change of standard may have replaced the frame set above.
    TFrameProp &frame = *form.FrameProp();
    // Called on its own line so that it runs on every OK, whatever the comparisons below yield.
    const bool changed = frame.AfterEdit();
    const QString remark = form.FrameNote->Text();
    if (!changed && frame.Rule() == rule && remark == shown &&
        form.CheckBoxCompress->isChecked() == fileInfo.Compress)
        return false;
    // The form and its frame end with this function, so the caller gets its own share here.
    if (frame.Rule() != rule)
        newRule = TRule::AquireRule(frame.Rule());
    // An untouched remark keeps its original wording, not the editor's version of it. The
    // assignment also carries the remark over to the rule of a newly chosen standard.
    frame.Rule()->Bemerkung = remark == shown ? rule->Bemerkung : remark;
    fileInfo.Compress = form.CheckBoxCompress->isChecked();
    return true;
}
