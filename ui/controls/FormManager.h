#pragma once

#include "ui/controls/FormLook.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <vector>

// What the form manager leaves out for all forms (TFormManager::TOption).
MORV_ENUM(TFormManagerOption, fmoNoBounds, fmoNoControls, fmoNoRead, fmoNoWrite);

// The program's one form manager: every named window is registered here with a TFormLook, opened by
// name with a command text, and has its look persisted in the user hive under RegPath + name. At the
// first idle pass it reopens the forms that were open when the program last ended; at quitting it
// writes the looks of all forms. It answers the private events TRestartNotice, StoreFormsEvent and
// RestoreFormsEvent posted to it. Main thread only.
class TFormManager : public QObject
{
    Q_OBJECT
public:
    using TOption = TFormManagerOption;
    using TOptions = TEnumSetOf<TOption>;
    using TFormEvent = std::function<void(TFormLook &look)>;
    using TFrameEvent = std::function<void(TFrameLook &look)>;
    using THandleForm = std::function<void(TFormLook &look)>;

    TFormManager();
    ~TFormManager() override;

    // Makes the manager once and registers form (the main window) under name, without Auto; a
    // second call answers the existing manager unchanged. regPath ends in a backslash.
    static TFormManager *Create(const QString &name, QWidget *form, const QString &regPath);
    // The manager; nullptr before Create. One per process: the windows share one set of names and of
    // looks kept in the user hive, and a window is started by name wherever the command comes from (its
    // own menus, remote control, plug-ins). Windows hand each other nothing through it but names.
    static TFormManager *Instance();
    // Frees the manager with the forms it made without an owner, writing nothing.
    static void Free();

    // Registration; each raises Exception "Eine Formular-Steuerung mit dem Namen "%s" ist bereits
    // registriert" when the name is taken, whatever its letter case.
    TFormLook &AddForm(const QString &name, TFormLook::TFormClass formClass, bool autoStart);
    TFormLook &AddForm(const QString &name, TFormLook::TFormCreate create, bool autoStart);
    TFormLook &AddForm(const QString &name, TFormLook::TGetFormClass getFormClass, bool autoStart);
    TFormLook &AddForm(const QString &name, QWidget *form, bool autoStart);
    TFormLook &AddForm(const QString &name, TFormLook::TFormClass formClass, const QString &owner,
                       bool autoStart);
    // A form of class F kept in *instance.
    template <class F>
    TFormLook &AddForm(const QString &name, F **instance, bool autoStart)
    {
        TFormLook &look = AddForm(name, FormClassOf<F>(), autoStart);
        look.Instance = [instance](QWidget *form) { *instance = static_cast<F *>(form); };
        return look;
    }
    template <class F>
    static TFormLook::TFormClass FormClassOf()
    {
        return [](QWidget *owner) -> QWidget * { return new F(owner); };
    }

    // Unregisters and frees the look (not the form); raises when the name is not registered.
    void RemoveForm(const QString &name);
    // Raise Exception "Eine Formular-Steuerung mit dem Namen "%s" ist nicht registriert" and "Das
    // Formular "%s" ist nicht registriert" when there is no look.
    TFormLook &FormLook(const QString &name);
    TFormLook &FormLook(const QWidget *form);
    TFormLook *TryFindLook(const QString &name);
    TFormLook *TryFindFormLook(const QWidget *form);

    TModalResult ShowForm(const QString &name, QWidget *owner, const QString &command);
    TModalResult ShowForm(const QString &name, const QString &command);
    void CloseForm(const QString &name);
    // The look's CloseForm for a registered form, CloseAndFreeForm for another.
    void CloseForm(QWidget *form);

    void StoreForms();
    void RestoreForms();
    QWidget *CreateForm(const QString &name);
    TModalResult StartForm(const QString &name, const QString &command);
    void DestroyForm(const QString &name);
    void LocalizeForms(quint32 locale);
    void HandleForms(const THandleForm &handler);

    // What quitting the application runs: every look is saved, then the forms the manager made
    // without an owner are freed; from now on forms are destroyed without writing.
    void DoShutDown();

    const std::vector<std::unique_ptr<TFormLook>> &Forms() const { return FForms; }
    const QString &RegPath() const { return FRegPath; }
    bool AutoStart() const { return FAutoStart; }
    bool Loaded() const { return FLoaded; }
    bool ShutDown() const { return FShutDown; }

    TOptions Options;
    TFormEvent OnCreateForm;
    TFormEvent OnDestroyForm;
    TFormEvent OnCloseForm;
    TFrameEvent OnCreateFrame;
    TFrameEvent OnDestroyFrame;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TFormLook;

    TFormLook &Register(std::unique_ptr<TFormLook> look);
    void ScheduleIdle();
    void OnIdle();
    void AutoStartForms();
    void PostStartForms();
    void RemoveMainWindowHook();

    bool FAutoStart = false;
    bool FLoaded = false;
    bool FShutDown = false;
    QString FRegPath;
    QHash<QString, TFormLook *> FSearch;
    TFormLook *FCurrentForm = nullptr;
    std::vector<std::unique_ptr<TFormLook>> FForms;
    QPointer<QWidget> FMainHooked;
    QTimer FIdle;
};
