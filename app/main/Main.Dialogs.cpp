/*
 * Registers the program's windows by name and decides at each start how a window may open.
 * RegisterDialogs stores the options and, where one is needed, a start handler with each look. A
 * handler receives the look by reference: it can change its modality, put another look in its
 * place, or set it to nullptr to refuse the start. The box windows share BoxFormStart, on which
 * the measuring and upload handlers build.
 */
#include "app/main/Main.Dialogs.h"

#include "app/main/Main.Messages.h"
#include "app/options/CustomForm.h"
#include "app/options/Unit_Options.h"
#include "foundation/base/DebugFlags.h"
#include "ui/controls/FormManager.h"

namespace {
const TFormLook::TOptions Fixed{floNoPos, floNoSize, floNoControls, floModal};
const TFormLook::TOptions Modal{floModal};

// A look whose window class is bound later; its options and start handler are fixed here.
TFormLook &Add(TFormManager &manager, const QString &name, bool autoStart, TFormLook::TOptions options = {},
               TFormLook::TStartEvent onStart = {})
{
    // The empty TFormClass registers the name alone; the class is set later on the look, as
    // RegisterDialogs does at once for "Custom".
    TFormLook &look = manager.AddForm(name, TFormLook::TFormClass(), autoStart);
    // Adds to the options AddForm gave the look instead of replacing them.
    look.Options = look.Options + options;
    look.OnStart = std::move(onStart);
    return look;
}

// Like Add, but for a window that belongs to another one, given by its registered name; it is not
// reopened at the program start and has no start handler.
TFormLook &AddOwned(TFormManager &manager, const QString &name, const QString &owner,
                    TFormLook::TOptions options)
{
    TFormLook &look = manager.AddForm(name, TFormLook::TFormClass(), owner, false);
    look.Options = look.Options + options;
    return look;
}

// The save question of the main window; a start without a main window asks nothing.
bool MainAgreesToLeave(IMainForm *main)
{
    return !main || main->QuerySaveChanges();
}
} // namespace

// A look whose window is not open has no form and does not count; a name that is not registered is
// passed over.
bool TDialogs::MonitorFormLoaded(TFormManager &manager)
{
    for (const char *name : {"SenLogger", "Watch", "Debug"}) {
        const TFormLook *look = manager.TryFindLook(QString::fromLatin1(name));
        if (look && look->Form())
            return true;
    }
    return false;
}

void TDialogs::BoxFormStart(TFormLook *&look)
{
    // Beside an open monitor window the box window must not block it.
    look->SetModal(!MonitorFormLoaded(look->FormManager()));
}

void TDialogs::MeasureFormStart(TFormLook *&look, IMainForm *main)
{
    // The modality comes first, because a refusal sets look to nullptr and it could not be used
    // afterwards.
    BoxFormStart(look);
    if (!MainAgreesToLeave(main))
        look = nullptr;
}

// The question is asked only with sfOpenLast set, when the upload would replace the open
// measurement; without options nothing is asked.
void TDialogs::UploadFormStart(TFormLook *&look, IMainForm *main, const TOptions *options)
{
    BoxFormStart(look);
    if (options && options->SensFlags.contains(sfOpenLast) && !MainAgreesToLeave(main))
        look = nullptr;
}

// Both series names lead to the "Series.Data" look. At the program start the replaced look
// decides: if "Series.Expr" is to be reopened but "Series.Data" is not marked for it, the start is
// refused. A start by the user goes through.
void TDialogs::SeriesFormStart(TFormLook *&look)
{
    TFormManager &manager = look->FormManager();
    look = &manager.FormLook(QStringLiteral("Series.Data"));
    if (manager.AutoStart() && !look->IsAuto())
        look = nullptr;
}

void TDialogs::SeriesDefineStart(TFormLook *&look)
{
    look->SetModal(!HasDebugFlag(debugNichtModal));
}

// The lambdas keep main and options as plain pointers, so both must live as long as the manager
// can start a window.
void TDialogs::RegisterDialogs(TFormManager &manager, IMainForm *main, const TOptions *options)
{
    Add(manager, QStringLiteral("Logo"), false, Fixed);
    Add(manager, QStringLiteral("Measure"), false, {},
        [main](TFormLook *&look) { MeasureFormStart(look, main); });
    Add(manager, QStringLiteral("Config"), false, {}, BoxFormStart);
    Add(manager, QStringLiteral("Upload"), false, {},
        [main, options](TFormLook *&look) { UploadFormStart(look, main, options); });
    Add(manager, QStringLiteral("Upload.One"), false, Fixed);
    Add(manager, QStringLiteral("Adjust"), false, {}, BoxFormStart);
    Add(manager, QStringLiteral("Calib"), false, {}, BoxFormStart);
    Add(manager, QStringLiteral("Watch"), true);
    Add(manager, QStringLiteral("Debug"), true);
    Add(manager, QStringLiteral("Details"), true);
    Add(manager, QStringLiteral("Flags"), true);
    for (const char *name : {"SenLogger", "DdeLogger", "XmlLogger", "DbLogger", "RemLogger"})
        Add(manager, QString::fromLatin1(name), false, Fixed);
    Add(manager, QStringLiteral("Options"), false, Modal);
    Add(manager, QStringLiteral("Series.Expr"), true, {}, SeriesFormStart);
    Add(manager, QStringLiteral("Series.Data"), true, {}, SeriesFormStart);
    Add(manager, QStringLiteral("Series.Define"), false, {}, SeriesDefineStart);
    Add(manager, QStringLiteral("Series.Option"), false, Modal);
    Add(manager, QStringLiteral("Creation"), false, Modal);
    Add(manager, QStringLiteral("Connect"), false, Modal);
    Add(manager, QStringLiteral("Reply"), false);
    Add(manager, QStringLiteral("Console"), true);
    // The name is spelled so in recorded scripts and remote clients.
    AddOwned(manager, QStringLiteral("Comfirm"), QStringLiteral("Main"), Modal);
    AddOwned(manager, QStringLiteral("Login"), QStringLiteral("Main"), Modal);
    Add(manager, QStringLiteral("Props"), false, Modal);
    Add(manager, QStringLiteral("Limits"), false, Modal);
    Add(manager, QStringLiteral("Routing"), false, Modal);
    Add(manager, QStringLiteral("Certif"), false, Modal);
    Add(manager, QStringLiteral("Note"), false, Fixed);
    Add(manager, QStringLiteral("SaveRule"), false, Fixed);
    Add(manager, QStringLiteral("Offset"), false, Fixed);
    Add(manager, QStringLiteral("Inspect"), false, Fixed);
    Add(manager, QStringLiteral("DbgEdit"), false, Fixed);
    Add(manager, QStringLiteral("Print"), false, Modal);
    Add(manager, QStringLiteral("Plugin"), false, Modal);
    Add(manager, QStringLiteral("Info"), false, Fixed);
    Add(manager, QStringLiteral("Custom"), false).FormClass = TFormManager::FormClassOf<TFormCustomize>();
    Add(manager, QStringLiteral("ExpFormat"), false, Modal);
    Add(manager, QStringLiteral("DevMan"), false);
    AddOwned(manager, QStringLiteral("RecEdit"), QStringLiteral("Recorder"), Modal);
    Add(manager, QStringLiteral("Recorder"), true);
}
