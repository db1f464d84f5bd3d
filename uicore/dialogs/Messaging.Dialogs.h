#pragma once

#include "foundation/startup/Files.Format.h"
#include "uicore/dialogs/Messaging.Types.h"

#include <QStringList>

class TRule;

// Class-level questions for logic code about records; each sends its bus message without sender.
class TMessageDlg
{
public:
    TMessageDlg() = delete;

    static bool Confirm(TConfirmMsg &confirmMsg);
    // The discard question about Subject; NoMore comes back as answered.
    static bool Confirm(const QString &subject, bool &noMore);
    static bool Login(TLogin &login);
    static bool RecordEdit(QString &text, TLineType &lineType);
    // Asks for a file name to save under; fileName comes back as answered (empty when unanswered).
    static bool SaveAs(const QString &title, QString &fileName, TFileFormat format);
    // Asks for the registered form Name to be created, which subscribes itself to the rule message,
    // then hands it the rule.
    static bool RuleForm(const QString &name, TRule *rule);
};

// The notifications of a database creation run, for the creation dialog.
class TCreationDlg
{
public:
    TCreationDlg() = delete;

    static void Start(int steps);
    static void Step(const QString &text);
    static void Error(const QString &errorMsg);
    static void Stop(const QStringList &properties);
};
