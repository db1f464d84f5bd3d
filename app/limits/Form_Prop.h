#pragma once

#include "app/limits/Form_Buttons.h"
#include "app/limits/Rule.Forms.h"
#include "foundation/base/Global.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TFrameProp;
class TFrameRichEdit;
class TRule;
using PRule = std::shared_ptr<TRule>;

// The properties dialog of a measurement: its properties in the frame of its standard's family, its
// remark, the facts of its file and the standard's measuring-point names. Picking another standard swaps the
// frame when the family differs, else rebinds it.
class TFormProp : public TFormButtons
{
    Q_OBJECT

public:
    explicit TFormProp(QWidget *parent = nullptr);

    TFrameProp *FrameProp() const { return FFrameProp; }
    // Puts a frame of the class on the first page.
    void SetFrame(CFrameProp frameClass);
    void ShowMeasPoints();
    void ShowFileInfo(const TFileInfo &info, const QString &scanCode);

    QTabWidget *PageControl;
    QWidget *TabSheetBemerkung;
    TFrameRichEdit *FrameNote;
    QLabel *StaticTextName;
    QLabel *StaticTextOrt;
    QLabel *StaticTextVersion;
    QLabel *StaticTextErstellt;
    QLabel *StaticTextGeaendert;
    QLabel *StaticTextGroesse;
    QLabel *StaticTextSync;
    QLabel *StaticTextUser;
    QCheckBox *CheckBoxCompress;
    QPlainTextEdit *EditMesspunkte;
    QLabel *StaticTextRicht;

    // Stores the frame's properties and the remark as the standard's defaults once the user confirms.
    void SaveClick();
    // Shows the standard's stored default properties (keeping the time of measurement) and remark.
    void StandardClick();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *FPageMessung;
    TFrameProp *FFrameProp = nullptr;
    CFrameProp FFrameClass = nullptr;
};

// The synchronisation text of a file's facts: "Nein", "Ja (data set)", "Ja" or "gelöscht (data set)",
// with ",    Scan Code: " and the scan code when there is one.
QString SyncText(const TSyncInfo &sync, const QString &scanCode);

class TProperties
{
public:
    TProperties() = delete;

    // Edits the rule's properties and remark in the dialog with a frame of the class. True when
    // something changed (the remark is written into the frame's rule); newRule is the rule of another
    // standard when the user changed it (one share for the caller), else empty. Cancel changes nothing. A
    // standard without a property frame (the reserved ones, richtNil) is refused with EMorvellant.
    static bool Edit(const PRule &rule, TFileInfo &fileInfo, CFrameProp frameClass, PRule &newRule);
};
