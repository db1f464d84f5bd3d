#pragma once

#include "plugins/interface/RForms.Types.h"

#include <QDialog>

// The dialog of a plug-in inside the program: the form is read from the plug-in's Qt Designer form
// "<resource folder>/<class name>.ui" and driven by the plug-in through IRemoteHost, while its events
// go to the plug-in's IRemoteClient. The form binds its events by name: the dynamic properties
// "OnCreate", "OnDestroy" and "OnCloseQuery" of the form name "RemoteCreate", "RemoteDestroy" and
// "RemoteCloseQuery", and connections of the controls' signals name the slots RemoteChange() and
// RemoteClick(). Besides Qt's widgets the form may use TNumEdit, TRealEdit, TLabelEdit and
// TRadioGroup. It retranslates itself in place on a language change. Main thread only.
class TRemoteForm : public QDialog, public IRemoteHost
{
    Q_OBJECT

public:
    // Reads the form; raises EPlugInError when the form cannot be read. The caller owns the form.
    static TRemoteForm *CreateRemote(const QString &resInst, QWidget *owner, IRemoteClient *remote,
                                     const QString &className);
    ~TRemoteForm() override;

    // Raises the destroy event once when the form binds it; the plug-in's failure raises here.
    void RemoteDestroy();

    TPiResult<QString> GetTextProp(const QString &compName) override;
    TPiStatus SetTextProp(const QString &compName, const QString &value) override;
    TPiResult<QString> GetItemsProp(const QString &compName) override;
    TPiStatus SetItemsProp(const QString &compName, const QString &value) override;
    TPiResult<bool> GetCheckedProp(const QString &compName) override;
    TPiStatus SetCheckedProp(const QString &compName, bool value) override;
    TPiResult<std::int32_t> GetNumProp(const QString &compName) override;
    TPiStatus SetNumProp(const QString &compName, std::int32_t value) override;
    TPiResult<double> GetRealProp(const QString &compName) override;
    TPiStatus SetRealProp(const QString &compName, double value) override;
    TPiStatus SetEnable(const QString &compName, bool value) override;
    TPiStatus SetVisible(const QString &compName, bool value) override;
    TPiStatus SetHintProp(const QString &compName, const QString &value) override;
    TPiResult<std::int32_t> GetModalResult() override;
    TPiStatus SetModalResult(std::int32_t value) override;
    TPiResult<QWidget *> GetFormHandle() override;
    TPiResult<std::int32_t> MessageDialog(const QString &msg, TPiMsgDlgType dlgType,
                                          TPiMsgDlgButtons buttons) override;

public slots:
    void RemoteChange();
    void RemoteClick();

protected:
    void done(int result) override;

private:
    TRemoteForm(QWidget *owner, IRemoteClient *remote);
    // The control of that name (compared without case): the form's own children first, then depth
    // first through each child's children. Raises for an empty or unknown name.
    QWidget *FindControl(const QString &compName) const;
    // "Die <class>-Komponente "<name>" oder ihre <word> Eigenschaft ist nicht implementiert".
    [[noreturn]] static void RaiseNotImplemented(const QWidget &control, const QString &compName,
                                                 const char *word);
    bool Binds(const char *event, const char *handler) const;
    // The event of the sender of the running slot, or of the form itself.
    void RaiseEvent(TPiStatus (IRemoteClient::*event)(const QString &, const QString &, IRemoteHost *));

    IRemoteClient *FRemote;
    bool FDestroyRaised = false;
};
