#pragma once

#include <QAction>

class TFormLook;

// An action that starts a registered form with a command text. Main thread only.
class TFormAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString Form READ Form WRITE SetForm)
    Q_PROPERTY(QString Command READ Command WRITE SetCommand)
public:
    explicit TFormAction(QObject *parent = nullptr);

    // The look registered under Form; raises when there is none.
    TFormLook &FormLook() const;

    const QString &Form() const { return FForm; }
    void SetForm(const QString &form) { FForm = form; }
    const QString &Command() const { return FCommand; }
    void SetCommand(const QString &command) { FCommand = command; }

private:
    void DoExecute();

    QString FForm;
    QString FCommand;
};
