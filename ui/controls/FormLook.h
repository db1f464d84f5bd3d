#pragma once

#include "foundation/base/ClassesX.EnumSetOf.h"
#include "ui/controls/CompLooks.h"
#include "ui/controls/FormTypes.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TFormManager;
class THookFilter;

// A window position as the registry keeps it: X then Y, signed 32-bit little-endian.
struct TLookPoint
{
    qint32 X = 0;
    qint32 Y = 0;
    static constexpr int RegSize = 8;
    void EncodeReg(char *bytes) const;
    static TLookPoint DecodeReg(const char *bytes);
    bool operator==(const TLookPoint &) const = default;
};

// A window size in 96-dpi units as the registry keeps it: width then height, signed 32-bit
// little-endian.
struct TLookSize
{
    qint32 Width = 0;
    qint32 Height = 0;
    static constexpr int RegSize = 8;
    void EncodeReg(char *bytes) const;
    static TLookSize DecodeReg(const char *bytes);
    bool operator==(const TLookSize &) const = default;
};

// How one registered form keeps its look (TFormLook::TOption).
MORV_ENUM(TFormLookOption, floNoPos, floNoSize, floNoState, floNoControls, floNoScan, floModal);

// One registered form: how to create it, its current instance, and its persisted look in the user
// hive under the manager's path plus the registration name: "Auto" (open when last stored), "Pos",
// "Size" (96-dpi units), "State" and the values of its controls, each written only when it changed.
// Made and owned by the form manager. Main thread only.
class TFormLook : public TCompLook
{
public:
    using TOption = TFormLookOption;
    using TOptions = TEnumSetOf<TOption>;
    // Makes the form with the given owner (nullptr: the application).
    using TFormClass = std::function<QWidget *(QWidget *owner)>;
    // Makes the form registered under the name; the owner is the creator's business.
    using TFormCreate = std::function<QWidget *(const QString &name)>;
    // Chooses the form class at each creation.
    using TGetFormClass = std::function<TFormClass(const QString &name)>;
    // Keeps a caller's form variable equal to Form (nullptr once the form is gone).
    using TInstance = std::function<void(QWidget *form)>;
    // May replace the look by another one or clear it (the start is then refused).
    using TStartEvent = std::function<void(TFormLook *&look)>;

    TFormLook(TFormManager &manager, const QString &name, bool autoStart);
    ~TFormLook() override;

    // The form; made when there is none. nullptr when the look has no way to make one.
    QWidget *CreateForm(QWidget *owner = nullptr);
    // Frees the form (storing its look when it was started).
    void DestroyForm();
    // Starts the form: OnStart, then creation, the first start's scan, read and restore, and showing
    // it (modally for a modal look). An empty command keeps the last one. mrCancel when OnStart
    // refused, else the modal result (mrNone for a form shown without waiting).
    TModalResult Start(QWidget *owner, const QString &command);
    TModalResult Start(const QString &command) { return Start(nullptr, command); }
    // Stores the look of a started form and writes it.
    void Save();
    // Closes the form; its destruction starts it again with its last command.
    void Restart();
    // Closes and frees the form; "Auto" then keeps whether it was visible.
    void CloseForm();

    // A frame of class F on the form, named after its class without the leading "T", with its look
    // read from its sub-key and restored.
    template <class F>
    F *CreateFrame()
    {
        auto *frame = new F(CreateForm());
        InsertFrame(frame, QString::fromLatin1(F::staticMetaObject.className()));
        return frame;
    }
    // Stores and writes the frame's look and frees the frame.
    void DestroyFrame(TFrame *frame);

    QString RegistryKey() const;
    // Whether the form is to be opened at program start: "Auto" as stored, false for a form
    // registered without Auto.
    bool IsAutoStart();

    const QString &Name() const { return FName; }
    QWidget *Form() const { return FForm; }
    const QString &Command() const { return FCommand; }
    // The command a start with an empty command passes on.
    void SetCommand(const QString &value) { FCommand = value; }
    bool Loaded() const { return FLoaded; }
    bool Modal() const { return FModal || Options.contains(floModal); }
    void SetModal(bool modal) { FModal = modal; }
    TModalResult ModalResult() const { return FModalResult; }
    TFormManager &FormManager() const { return FManager; }
    bool IsAuto() const { return FIsAuto; }
    bool Closed() const { return FClosed; }
    TLookPoint Pos() const { return FPos; }
    TLookSize Size() const { return FSize; }
    TWindowState State() const { return FState; }
    TRegNode *Node() const override { return FNode.get(); }

    TOptions Options;
    TFormClass FormClass;
    TFormCreate FormCreate;
    TGetFormClass GetFormClass;
    TInstance Instance;
    // The registration name of the form that owns this one.
    QString Owner;
    TStartEvent OnStart;

private:
    friend class TFormManager;
    friend class THookFilter;

    // Takes an existing form as the look's instance.
    void Attach(QWidget *form);
    void InsertFrame(TFrame *frame, const QString &className);
    void ResetLook();
    void DoStart(QWidget *owner, const QString &command);
    TModalResult ShowModal(QWidget *form);
    void StoreAll(TStoreMode mode);
    void RestoreAll(TStoreMode mode);
    void TakeBounds();
    void ApplyBounds();
    void ApplySize();
    void SetSwitches();
    void ReadLook();
    void WriteLook(bool keep);
    void Hook();
    void Unhook();
    // The hooks of a started form.
    void ShowHook();
    void CloseHook(QCloseEvent &event);
    void ResizeHook();
    // intact: the form is still whole (a deferred deletion); otherwise it is being destroyed and only
    // what the look already knows is written.
    void DestroyHook(bool intact);

    TFormManager &FManager;
    QString FName;
    QPointer<QWidget> FForm;
    bool FModal = false;
    TModalResult FModalResult = mrNone;
    bool FEnableAuto;
    bool FIsAuto = false;
    bool FWasVisible = false;
    TLookPoint FPos;
    TLookSize FSize;
    TWindowState FState = wsNormal;
    bool FClosed = false;
    bool FScanned = false;
    QString FCommand;
    bool FRestart = false;
    bool FLoaded = false;
    bool FPostStart = false;
    // The manager frees this form at shut-down: it made it without an owner.
    bool FOwnsForm = false;
    std::unique_ptr<TRegNode> FNode;
    std::unique_ptr<THookFilter> FHook;
};
