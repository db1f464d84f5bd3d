#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "remote/Remote.MessageHandler.h"
#include "remote/Remote.Server.h"
#include "uicore/dialogs/Messaging.Types.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

// The kinds of recorded steps; the name without its prefix is the step's title and, but for
// "Comment", the remote call that performs it again.
MORV_ENUM(TRecordType, rtComment, rtExecAction, rtGetControl, rtSetControl, rtGetEntry, rtSetEntry,
          rtOpenFile, rtSaveFile, rtCloseForm, rtCloseDialog);
using TRecordTypeStrings = TEnumStrings<TRecordType, TEnumFilterPrefix>;

// What the recorder collected about a component before it makes a step of it.
struct TProps
{
    QString Name;
    bool Valid = true;
    QString Capt;
    QString Hint;
    QString Form;
    QString Dialog;
    QPointer<QObject> Comp;
    TPropType Prop = ptValue;
    QVariant Value;
    int Index = 0;

    void Clear() { *this = TProps(); }
    // The step's description: caption and hint, or for a read enabled state "ist möglich" with them.
    QString Description() const;
};

// One recorded step. Every constructor computes the one-line command text Info and writes the step to
// the remote-control log. Its properties are the fields of the recorder's list.
class TRecordItem
{
    Q_GADGET
    Q_PROPERTY(QString FormName READ FormName)
    Q_PROPERTY(QString Descr READ Descr)
    Q_PROPERTY(QString ActionName READ ActionName)
    Q_PROPERTY(QString CtrlName READ CtrlName)
    Q_PROPERTY(QString MsgClassName READ MsgClassName)
    Q_PROPERTY(QString AgentName READ AgentName)
    Q_PROPERTY(QString EntityName READ EntityName)
    Q_PROPERTY(int EntryIndex READ EntryIndex)
    Q_PROPERTY(QString FieldName READ FieldName)
    Q_PROPERTY(QString DialogName READ DialogName)
    Q_PROPERTY(QVariant Value READ Value)
    Q_PROPERTY(QString Image READ Image)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Info READ Info)

public:
    // Writes the text of one file argument of an open step (the value: a name or a list of names).
    using TFilesFormatter = std::function<QString(const QVariant &value)>;
    // Quotes one text argument as the script language writes it.
    using TQuote = std::function<QString(const QString &text)>;

    // An empty comment: the row a list makes before it is given its step.
    TRecordItem() : TRecordItem(rtComment) {}
    explicit TRecordItem(TRecordType type);
    TRecordItem(TRecordType type, const TProps &props);

    static TRecordItem CreateComment(const QString &value, TLineType lineType);
    static TRecordItem CreateAction(const TProps &props);
    static TRecordItem CreateControl(TAccess access, const TProps &props);
    static TRecordItem CreateEntry(TAccess access, const TProps &props, const QString &entityName,
                                   const QString &agentName);
    static TRecordItem CreateFile(bool open, const TProps &props);
    static TRecordItem CreateCloseForm(const TProps &props);
    static TRecordItem CreateCloseDialog(int modalResult, const QString &msg, const QString &name);

    // 77 characters "-", "=" or "#" by the separator kind; empty for none.
    static QString SeparatorLine(TLineType lineType);
    QString SeparatorLine() const { return SeparatorLine(FLineType); }
    // The step's call in a script: "Morvellant.Title(args)", for the reads "Value = Morvellant.Title(args)",
    // each name with varPrefix in front; every text argument through quote, the index bare, the files of
    // an open step through files.
    QString ScriptLine(const QString &varPrefix, const TQuote &quote, const TFilesFormatter &files) const;

    TRecordType RecordType() const { return FRecordType; }
    const QString &FormName() const { return FFormName; }
    const QString &Descr() const { return FDescription; }
    const QDateTime &Time() const { return FTime; }
    QObject *Component() const { return FComponent; }
    const QString &ActionName() const { return FActionName; }
    const QString &CtrlName() const { return FCtrlName; }
    const QString &MsgClassName() const { return FClassName; }
    const QString &AgentName() const { return FAgentName; }
    const QString &EntityName() const { return FEntityName; }
    int EntryIndex() const { return FEntryIndex; }
    const QString &FieldName() const { return FEntryName; }
    const QString &DialogName() const { return FDialogName; }
    const QString &ResultName() const { return FResultName; }
    const QVariant &Value() const { return FValue; }
    TLineType LineType() const { return FLineType; }
    const QString &Image() const { return FImageName; }
    const QString &Title() const { return FTitle; }
    const QString &Info() const { return FInfo; }

private:
    void Finish();

    TRecordType FRecordType;
    QString FFormName;
    QString FDescription;
    QDateTime FTime;
    QPointer<QObject> FComponent;
    QString FActionName;
    QString FCtrlName;
    QString FClassName;
    QString FAgentName;
    QString FEntityName;
    int FEntryIndex = 0;
    QString FEntryName;
    QString FDialogName;
    QString FResultName;
    QVariant FValue;
    TLineType FLineType = TLineType::ltNone;
    QString FImageName;
    QString FTitle;
    QString FInfo;
};

// The names of an open step's value: one name, or the list of a multiple selection.
QStringList RecordFiles(const QVariant &value);
