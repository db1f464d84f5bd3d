#pragma once

#include "remote/Local.Prop.h"
#include "remote/Local.ResStrings.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class TDdeClientConv;
class TDdeClientItem;
class TLabelEdit;

// The live link to the localisation tool, a program of its own that serves the DDE topic "Localize" of
// the service "AppLocalTool". While the link exists every left click anywhere in the program and every
// action carried out describes its element to the tool (item "Live"): module, name, class, caption,
// hint and text lines, each text with its resource identifier when the text came from the tool. The
// tool answers on its item "Update" with translated records, which are applied to their element at once
// and kept in the table of resource texts; each record taken is acknowledged with "<Done>" on
// "Request". A click or action with Shift and Ctrl held is described only, not carried out. Records go
// out through the conversation's queue without waiting for the tool; a tool that leaves one unanswered
// closes the link, and the user is told so.
//
// The window shows the element described last. It is made once by Localize and lives until the
// program ends; main thread only.
class TFormLocal : public QWidget
{
    Q_OBJECT

public:
    // Makes the link on the first call; keeps onResUpdate (run when resource texts changed) and shows
    // the window when debug is set.
    static void Localize(bool debug, std::function<void()> onResUpdate);
    // The link Localize made; nullptr before. One per process: the localisation tool talks to the
    // process's texts, not to a window.
    static TFormLocal *Instance();

    // The tool's service.
    static const QString ToolService;

    // Opens the link to the tool that serves service; without the tool it says so and stays idle.
    explicit TFormLocal(std::function<void()> onResUpdate = {}, const QString &service = ToolService);
    ~TFormLocal() override;

    bool Connected() const;
    const Local::TProp &Current() const { return FCurrent; }
    const Local::TResStrings &ResStrings() const { return FResStrings; }
    // The lines of the record sent last.
    const QStringList &DdeOut() const { return FDdeOut; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void ActionTriggered();

private:
    void ResetLink();
    void SendVersion();
    void SendDone();
    void HookAction(QAction *action);
    // Describes element, the way a click or an action found it, to the tool.
    void Describe(QObject *element);
    void ReadControl(QWidget *control);
    void ReadAction(QAction *action);
    void ShowProp();
    void SendProp();
    void Poke(const Local::TProp &prop);
    QString LookupText(const QString &text, int &id);
    void UpdateItemChange();
    void TakeRecord(const QStringList &lines);
    void TakeProp(Local::TProp &prop);
    void TakeLines(const Local::TProp &prop);
    void CheckVersion(const Local::TProp &prop);
    QObject *FindTarget(const Local::TProp &prop) const;
    static void ApplyProp(const Local::TProp &prop);
    static QString LanguageId();

    QLabel *LabelText;
    TLabelEdit *EditCaption;
    TLabelEdit *EditHint;
    QPlainTextEdit *EditText;
    QStatusBar *StatusBar;
    QLabel *StatusPanels[3];
    std::unique_ptr<TDdeClientConv> DdeClientConv;
    TDdeClientItem *DdeUpdateItem;

    QString FTitle;
    QString FVers;
    int FBuild = 0;
    Local::TProp FCurrent;
    Local::TProp FRequest;
    QStringList FDdeOut;
    bool FResChange = false;
    std::function<void()> FOnResUpdate;
    Local::TResStrings FResStrings;
};
