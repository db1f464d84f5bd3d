/*
 * Turns what the recorder collected about one event into a finished step, and a step into the text
 * of a script call. A Create function lets a constructor set the kind, the time and the common
 * properties, fills in the fields of its kind and then calls Finish, which builds Info and writes
 * the log. ScriptLine later reads the same fields. Finish overwrites a comment's text, so it must
 * run once and last.
 */
#include "remote/Recorder.Item.h"

#include "foundation/logging/Remote.Logging.h"

#include <QCoreApplication>

using namespace RemoteLog;

namespace {
// Looks the text up under this file's own translation context; without a translation Qt returns
// the source text.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Recorder.Item", text);
}

// A string list converts to text only when it holds exactly one name, which is why the files of an
// open step go through RecordFiles instead.
QString Text(const QVariant &value)
{
    return value.toString();
}
} // namespace

// A null or invalid value gives no names at all, while a string without characters still counts as
// one, empty name.
QStringList RecordFiles(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    return {value.toString()};
}

// With caption "Speichern" and hint "Strg+S" a value reads "Speichern: Strg+S", an enabled state
// "Speichern ist möglich: Strg+S".
QString TProps::Description() const
{
    if (Prop == ptEnabled) {
        const QString possible = Tr("ist möglich");
        if (!Hint.isEmpty())
            return Capt + QLatin1Char(' ') + possible + QStringLiteral(": ") + Hint;
        if (!Capt.isEmpty())
            return Capt + QLatin1Char(' ') + possible;
        return possible;
    }
    if (Hint.isEmpty())
        return Capt;
    if (Capt.isEmpty())
        return Hint;
    return Capt + QStringLiteral(": ") + Hint;
}

// FTitle copies FImageName, which works because the class declares FImageName first; members are
// initialised in the order of declaration, not of this list.
TRecordItem::TRecordItem(TRecordType type)
    : FRecordType(type), FTime(QDateTime::currentDateTime()), FImageName(TRecordTypeStrings::AsString(type)),
      FTitle(FImageName)
{}

// The class name is stored as text, so it stays readable after the component is destroyed and the
// guarded pointer has become null.
TRecordItem::TRecordItem(TRecordType type, const TProps &props) : TRecordItem(type)
{
    FFormName = props.Form;
    FDescription = props.Description();
    FComponent = props.Comp;
    FClassName = props.Comp ? QString::fromLatin1(props.Comp->metaObject()->className()) : QString();
    FResultName = TPropTypeStrings::AsString(props.Prop);
}

TRecordItem TRecordItem::CreateComment(const QString &value, TLineType lineType)
{
    TRecordItem item(rtComment);
    item.FDescription = value;
    // Has to be set before Finish, which derives the separator line from it.
    item.FLineType = lineType;
    item.Finish();
    return item;
}

TRecordItem TRecordItem::CreateAction(const TProps &props)
{
    TRecordItem item(rtExecAction, props);
    item.FActionName = props.Name;
    item.Finish();
    return item;
}

// An access other than accSet makes a read step. Its value is the one seen while recording: it
// shows in Info but is not an argument of the script call.
TRecordItem TRecordItem::CreateControl(TAccess access, const TProps &props)
{
    TRecordItem item(access == accSet ? rtSetControl : rtGetControl, props);
    item.FCtrlName = props.Name;
    item.FValue = props.Value;
    item.Finish();
    return item;
}

TRecordItem TRecordItem::CreateEntry(TAccess access, const TProps &props, const QString &entityName,
                                     const QString &agentName)
{
    TRecordItem item(access == accSet ? rtSetEntry : rtGetEntry, props);
    item.FAgentName = agentName;
    item.FEntityName = entityName;
    item.FEntryName = props.Name;
    item.FEntryIndex = props.Index;
    item.FValue = props.Value;
    item.Finish();
    return item;
}

TRecordItem TRecordItem::CreateFile(bool open, const TProps &props)
{
    TRecordItem item(open ? rtOpenFile : rtSaveFile, props);
    item.FActionName = props.Name;
    item.FDialogName = props.Dialog;
    item.FValue = props.Value;
    item.Finish();
    return item;
}

TRecordItem TRecordItem::CreateCloseForm(const TProps &props)
{
    TRecordItem item(rtCloseForm, props);
    item.FActionName = props.Name;
    item.Finish();
    return item;
}

// The answer is stored by its enum name rather than its number, and the dialog's name takes the
// class name field, from where ScriptLine passes it as the first argument.
TRecordItem TRecordItem::CreateCloseDialog(int modalResult, const QString &msg, const QString &name)
{
    TRecordItem item(rtCloseDialog);
    item.FValue = TDialogResultStrings::AsString(static_cast<TDialogResult>(modalResult));
    item.FClassName = name;
    item.FDescription = msg;
    item.Finish();
    return item;
}

QString TRecordItem::SeparatorLine(TLineType lineType)
{
    switch (lineType) {
    case TLineType::ltSingle:
        return QString(77, QLatin1Char('-'));
    case TLineType::ltDouble:
        return QString(77, QLatin1Char('='));
    case TLineType::ltFence:
        return QString(77, QLatin1Char('#'));
    case TLineType::ltNone:
        break;
    }
    return QString();
}

void TRecordItem::Finish()
{
    const QString value = Text(FValue);
    switch (FRecordType) {
    case rtComment:
        // The comment's text moves to Info before the description is overwritten with the
        // separator line; the other order would lose the text.
        FInfo = FDescription;
        FDescription = SeparatorLine();
        break;
    case rtExecAction:
        FInfo = QStringLiteral("%1.%2").arg(FFormName, FActionName);
        break;
    case rtGetControl:
        FInfo = QStringLiteral("%1.%2 -> %3").arg(FFormName, FCtrlName, value);
        break;
    case rtSetControl:
        FInfo = QStringLiteral("%1.%2 := %3").arg(FFormName, FCtrlName, value);
        break;
    case rtGetEntry:
        // The arg overload for several strings fills all places in one pass, so a "%1" inside a
        // recorded value stays as it is. It takes strings only, hence the converted index.
        FInfo = QStringLiteral("%1.%2.%3[%4] -> %5")
                    .arg(FAgentName, FEntityName, FEntryName, QString::number(FEntryIndex), value);
        break;
    case rtSetEntry:
        FInfo = QStringLiteral("%1.%2.%3[%4] := %5")
                    .arg(FAgentName, FEntityName, FEntryName, QString::number(FEntryIndex), value);
        break;
    case rtOpenFile:
    case rtSaveFile:
        FInfo = QStringLiteral("%1.%2, %3 := ").arg(FFormName, FActionName, FDialogName);
        break;
    case rtCloseForm:
        FInfo = QStringLiteral("%1 := %2").arg(FFormName, FActionName);
        break;
    case rtCloseDialog:
        FInfo = QStringLiteral("%1 := %2").arg(FClassName, value);
        break;
    }
    // Logged before the file names are appended to Info, because the log gets each name on a line
    // of its own below.
    LogRemoteFmt(lrRecord, QStringLiteral("%s:  %s   {%s}"), {FTitle, FInfo, FClassName});
    if (FRecordType == rtComment && FLineType != TLineType::ltNone)
        LogRemoteText(lrRecord, FDescription);
    if (FRecordType == rtOpenFile || FRecordType == rtSaveFile) {
        const QStringList files = RecordFiles(FValue);
        for (const QString &file : files)
            LogRemoteText(lrRecord, QStringLiteral("  ") + file);
        // Info stays one line: for a.txt and b.txt it ends in ":= a.txt ...", for a.txt alone in
        // ":= a.txt".
        if (files.size() > 1)
            FInfo += files.first() + QStringLiteral(" ...");
        else if (!files.isEmpty())
            FInfo += files.first();
    }
    if (FRecordType == rtCloseDialog)
        LogRemoteText(lrRecord, FDescription);
}

// A comment gives an empty string, which the caller has to handle. With "$" as prefix, a read of
// edName on Main becomes $Value = $Morvellant.GetControl("Main", "edName"), given that quote
// writes double quotes.
QString TRecordItem::ScriptLine(const QString &varPrefix, const TQuote &quote,
                                const TFilesFormatter &files) const
{
    QStringList args;
    const auto index = QString::number(FEntryIndex);
    switch (FRecordType) {
    case rtComment:
        return QString();
    case rtExecAction:
    case rtCloseForm:
        args = {quote(FFormName), quote(FActionName)};
        break;
    case rtGetControl:
        args = {quote(FFormName), quote(FCtrlName)};
        break;
    case rtSetControl:
        args = {quote(FFormName), quote(FCtrlName), quote(Text(FValue))};
        break;
    case rtGetEntry:
        args = {quote(FAgentName), quote(FEntityName), quote(FEntryName), index};
        break;
    case rtSetEntry:
        args = {quote(FAgentName), quote(FEntityName), quote(FEntryName), index, quote(Text(FValue))};
        break;
    case rtOpenFile:
        // The formatter gets the raw value, since several names may need a different notation than
        // one quoted text.
        args = {quote(FFormName), quote(FActionName), quote(FDialogName), files(FValue)};
        break;
    case rtSaveFile:
        args = {quote(FFormName), quote(FActionName), quote(FDialogName), quote(Text(FValue))};
        break;
    case rtCloseDialog:
        args = {quote(FClassName), quote(Text(FValue))};
        break;
    }
    const QString call =
        QStringLiteral("%1Morvellant.%2(%3)").arg(varPrefix, FTitle, args.join(QStringLiteral(", ")));
    if (FRecordType == rtGetControl || FRecordType == rtGetEntry)
        return varPrefix + FResultName + QStringLiteral(" = ") + call;
    return call;
}
