/*
 * Keeps one look per named window and passes opening, closing, storing and localizing on to it.
 * Registration puts each look in an owning list and in an index of upper-cased names; Create
 * registers the main window first, and the show hook relies on that place. A single-shot zero
 * timer carries the idle work: the first pass starts the looks marked for auto start, and each
 * pass then sends out pending start commands. Shutdown saves the looks before it destroys forms,
 * and a flag keeps it from running twice.
 */
#include "ui/controls/FormManager.h"

#include "foundation/base/Exceptions.h"
#include "ui/controls/FormUtils.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QGuiApplication>

#include <utility>

namespace {

// The program's manager, made by Create and freed by Free. Deliberately no static object: one freed
// when the process exits would free its windows after the application object has gone (or, when Qt
// ends the process with exit() because its display went away, while the application is half gone).
TFormManager *Current = nullptr;

// The translation context is fixed here, so catalogue entries for these messages must stand under
// "FormManager". Callers fill %1 after translating, which keeps the lookup text constant.
QString Text(const char *source)
{
    return QCoreApplication::translate("FormManager", source);
}

// Idle work runs from the event loop, where an exception must not escape: it is shown instead.
template <class Work>
void Reporting(Work &&work)
{
    // The work runs at once on the caller's stack, so a lambda passed in may capture locals by
    // reference.
    try {
        work();
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}

} // namespace

TFormManager::TFormManager()
{
    // Single shot with interval 0 fires once when control is back in the event loop, so requests
    // made in one go share one pass.
    FIdle.setSingleShot(true);
    FIdle.setInterval(0);
    connect(&FIdle, &QTimer::timeout, this, &TFormManager::OnIdle);
}

TFormManager::~TFormManager()
{
    // Raised before the first form goes, so that code reached from DestroyForm already reads
    // ShutDown() as true.
    FShutDown = true;
    RemoveMainWindowHook();
    for (const auto &look : FForms)
        if (look->FOwnsForm && look->Form())
            look->DestroyForm();
    FCurrentForm = nullptr;
    FForms.clear();
    SetMainForm(nullptr);
}

TFormManager *TFormManager::Create(const QString &name, QWidget *form, const QString &regPath)
{
    if (Current)
        return Current;
    // Current is set before the main form is registered, so Instance() already answers the manager
    // while AddForm runs.
    TFormManager *manager = Current = new TFormManager;
    manager->FRegPath = regPath;
    manager->AddForm(name, form, false);
    SetMainForm(form);
    manager->FMainHooked = form;
    form->installEventFilter(manager);
    // Activation ends the wait for the main window's first show. The manager is the context object
    // of the connection, so the lambda is not called after the manager is gone.
    connect(qApp, &QGuiApplication::applicationStateChanged, manager, [manager](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            manager->RemoveMainWindowHook();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, manager, &TFormManager::DoShutDown);
    manager->ScheduleIdle();
    return manager;
}

TFormManager *TFormManager::Instance()
{
    return Current;
}

void TFormManager::Free()
{
    // Current is cleared before the destructor runs: Instance() answers nullptr while the forms
    // are being destroyed, and a second Free deletes nullptr, which does nothing.
    delete std::exchange(Current, nullptr);
}

TFormLook &TFormManager::Register(std::unique_ptr<TFormLook> look)
{
    // The upper-cased key makes "Main" and "MAIN" the same name. The test comes before both
    // insertions, so a refused look leaves list and index unchanged and is freed with its
    // unique_ptr.
    const QString key = look->Name().toUpper();
    if (FSearch.contains(key))
        throw Exception(
            Text("Eine Formular-Steuerung mit dem Namen \"%1\" ist bereits registriert").arg(look->Name()));
    FSearch.insert(key, look.get());
    // The list owns the look and the index only points to it. Growth of the vector moves the
    // unique_ptrs, not the looks, so the indexed pointers and the returned reference stay valid.
    FForms.push_back(std::move(look));
    return *FForms.back();
}

TFormLook &TFormManager::AddForm(const QString &name, TFormLook::TFormClass formClass, bool autoStart)
{
    auto look = std::make_unique<TFormLook>(*this, name, autoStart);
    look->FormClass = std::move(formClass);
    return Register(std::move(look));
}

TFormLook &TFormManager::AddForm(const QString &name, TFormLook::TFormCreate create, bool autoStart)
{
    auto look = std::make_unique<TFormLook>(*this, name, autoStart);
    look->FormCreate = std::move(create);
    return Register(std::move(look));
}

TFormLook &TFormManager::AddForm(const QString &name, TFormLook::TGetFormClass getFormClass, bool autoStart)
{
    auto look = std::make_unique<TFormLook>(*this, name, autoStart);
    look->GetFormClass = std::move(getFormClass);
    return Register(std::move(look));
}

// The form is attached only after registration succeeded; a taken name raises before the form is
// touched.
TFormLook &TFormManager::AddForm(const QString &name, QWidget *form, bool autoStart)
{
    auto look = std::make_unique<TFormLook>(*this, name, autoStart);
    TFormLook &registered = Register(std::move(look));
    registered.Attach(form);
    return registered;
}

TFormLook &TFormManager::AddForm(const QString &name, TFormLook::TFormClass formClass, const QString &owner,
                                 bool autoStart)
{
    TFormLook &look = AddForm(name, std::move(formClass), autoStart);
    look.Owner = owner;
    return look;
}

// The cached pointer and the index entry must go before erase_if frees the look: both would
// dangle, and the key is read from the look itself.
void TFormManager::RemoveForm(const QString &name)
{
    TFormLook *look = &FormLook(name);
    if (FCurrentForm == look)
        FCurrentForm = nullptr;
    FSearch.remove(look->Name().toUpper());
    std::erase_if(FForms, [look](const auto &entry) { return entry.get() == look; });
}

// FCurrentForm is a shortcut that matches the exact spelling only. On a miss it is dropped and the
// index decides regardless of letter case, answering nullptr for an unknown name.
TFormLook *TFormManager::TryFindLook(const QString &name)
{
    if (FCurrentForm && FCurrentForm->Name() == name)
        return FCurrentForm;
    FCurrentForm = nullptr;
    return FSearch.value(name.toUpper());
}

// Forms have no index of their own, so after the shortcut this walks the list and compares
// pointers.
TFormLook *TFormManager::TryFindFormLook(const QWidget *form)
{
    if (FCurrentForm && FCurrentForm->Form() == form)
        return FCurrentForm;
    FCurrentForm = nullptr;
    for (const auto &look : FForms)
        if (look->Form() == form)
            return look.get();
    return nullptr;
}

TFormLook &TFormManager::FormLook(const QString &name)
{
    if (TFormLook *look = TryFindLook(name))
        return *look;
    throw Exception(Text("Eine Formular-Steuerung mit dem Namen \"%1\" ist nicht registriert").arg(name));
}

TFormLook &TFormManager::FormLook(const QWidget *form)
{
    // The null test comes first because a look without a form would compare equal to nullptr in
    // the search.
    if (TFormLook *look = form ? TryFindFormLook(form) : nullptr)
        return *look;
    throw Exception(
        Text("Das Formular \"%1\" ist nicht registriert").arg(form ? form->objectName() : QString()));
}

TModalResult TFormManager::ShowForm(const QString &name, QWidget *owner, const QString &command)
{
    return FormLook(name).Start(owner, command);
}

TModalResult TFormManager::ShowForm(const QString &name, const QString &command)
{
    return FormLook(name).Start(command);
}

void TFormManager::CloseForm(const QString &name)
{
    FormLook(name).CloseForm();
}

void TFormManager::CloseForm(QWidget *form)
{
    if (TFormLook *look = TryFindFormLook(form))
        look->CloseForm();
    else
        CloseAndFreeForm(form);
}

// Only started forms: a form that was never started has no look to store or apply yet.
void TFormManager::StoreForms()
{
    for (const auto &look : FForms)
        if (look->Loaded())
            look->StoreAll(smWarm);
}

void TFormManager::RestoreForms()
{
    for (const auto &look : FForms)
        if (look->Loaded())
            look->RestoreAll(smWarm);
}

QWidget *TFormManager::CreateForm(const QString &name)
{
    return FormLook(name).CreateForm(nullptr);
}

TModalResult TFormManager::StartForm(const QString &name, const QString &command)
{
    return FormLook(name).Start(command);
}

void TFormManager::DestroyForm(const QString &name)
{
    FormLook(name).DestroyForm();
}

void TFormManager::LocalizeForms(quint32 locale)
{
    for (const auto &look : FForms)
        if (look->Form())
            look->BroadcastState(locale);
}

void TFormManager::HandleForms(const THandleForm &handler)
{
    for (const auto &look : FForms)
        handler(*look);
}

void TFormManager::DoShutDown()
{
    if (FShutDown)
        return;
    FShutDown = true;
    // Each save has its own Reporting, so one that raises is shown and the remaining looks are
    // still saved. Destroying waits for the second loop, when every look has had its turn.
    for (const auto &look : FForms)
        Reporting([&look] { look->Save(); });
    // The forms that the application owns go now, while it still exists.
    for (const auto &look : FForms)
        if (look->FOwnsForm && look->Form())
            look->DestroyForm();
}

bool TFormManager::event(QEvent *event)
{
    if (event->type() == TRestartNotice::EventType) {
        const QString name = static_cast<TRestartNotice *>(event)->Name;
        Reporting([this, &name] {
            if (TFormLook *look = TryFindLook(name))
                look->Start(look->Command());
        });
        return true;
    }
    if (event->type() == StoreFormsEvent) {
        StoreForms();
        return true;
    }
    if (event->type() == RestoreFormsEvent) {
        RestoreForms();
        return true;
    }
    return QObject::event(event);
}

// Answers false so that the window still receives its show event. The Loaded() test keeps a later
// show from starting the form again, and front() is the look that Create registered.
bool TFormManager::eventFilter(QObject *watched, QEvent *event)
{
    // The main window is started when it is first shown, whoever shows it.
    if (event->type() == QEvent::Show && watched == FMainHooked && !FForms.empty() &&
        !FForms.front()->Loaded())
        Reporting([this] { FForms.front()->Start(QString()); });
    return false;
}

void TFormManager::RemoveMainWindowHook()
{
    // FMainHooked is a QPointer and is null once the window is destroyed, so this may be called
    // repeatedly and after the window has gone.
    if (FMainHooked)
        FMainHooked->removeEventFilter(this);
    FMainHooked = nullptr;
}

void TFormManager::ScheduleIdle()
{
    // A pass already waiting takes in the new work as well, so the timer is not restarted.
    if (!FIdle.isActive())
        FIdle.start();
}

void TFormManager::OnIdle()
{
    // Auto start runs before the post-start step, so that starts made here can be announced in the
    // same pass.
    if (!FLoaded)
        AutoStartForms();
    PostStartForms();
}

void TFormManager::AutoStartForms()
{
    FAutoStart = true;
    // A start may register further forms: walk by index.
    for (std::size_t i = 0; i < FForms.size(); ++i) {
        // The look's own address is taken, not a reference to the vector element, which a
        // registration during Start could move.
        TFormLook *look = FForms[i].get();
        Reporting([look] {
            if (look->IsAutoStart())
                look->Start(QString());
        });
    }
    FAutoStart = false;
    // Set even when single starts failed, so auto start is not tried again at the next idle pass.
    FLoaded = true;
}

void TFormManager::PostStartForms()
{
    for (const auto &look : FForms)
        if (look->FPostStart) {
            // Cleared before the broadcast: a start that sets the flag again meanwhile is kept for
            // a later pass instead of being wiped.
            look->FPostStart = false;
            look->BroadcastUpdate(look->Command());
        }
}
