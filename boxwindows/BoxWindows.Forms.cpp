/*
 * Gives each named form look a factory, so a window is built only when the manager calls for it.
 * Windows that work with a box go through TFormSensor::New, those needing nothing from the program
 * use the manager's own FormClassOf, and two have a lambda for their own way of construction.
 */
#include "boxwindows/BoxWindows.Forms.h"

#include "boxwindows/Adjust.FormAdj.h"
#include "boxwindows/Adjust.FormCal.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Config.Form.h"
#include "boxwindows/Confirm.Dialog.h"
#include "boxwindows/Form_MessDiag.h"
#include "boxwindows/Form_Offset.h"
#include "boxwindows/Form_SaveRule.h"
#include "boxwindows/Upload.Details.h"
#include "boxwindows/Upload.Forms.h"
#include "ui/controls/FormManager.h"

namespace {
// The factory keeps a reference to windows, not a copy, so that object must exist whenever a form
// is created later.
template <class F>
TFormLook::TFormClass SensorFormOf(TBoxWindows &windows)
{
    return [&windows](QWidget *owner) -> QWidget * { return TFormSensor::New<F>(owner, windows); };
}
} // namespace

void RegisterBoxForms(TFormManager &manager, TBoxWindows &windows)
{
    // Only FormClass is assigned; other settings of the look stay untouched.
    manager.FormLook(QStringLiteral("Measure")).FormClass = SensorFormOf<TFormMessDiag>(windows);
    manager.FormLook(QStringLiteral("Offset")).FormClass = TFormManager::FormClassOf<TFormOffset>();
    manager.FormLook(QStringLiteral("SaveRule")).FormClass = TFormManager::FormClassOf<TFormSaveRule>();
    manager.FormLook(QStringLiteral("Upload")).FormClass = SensorFormOf<TFormUploadAll>(windows);
    manager.FormLook(QStringLiteral("Upload.One")).FormClass = SensorFormOf<TFormUploadOne>(windows);
    // Meas() is asked for when the window is made, not during registration.
    manager.FormLook(QStringLiteral("Details")).FormClass = [&windows](QWidget *owner) -> QWidget * {
        return new TFormSenData(owner, windows.Meas());
    };
    manager.FormLook(QStringLiteral("Config")).FormClass = [&windows](QWidget *owner) -> QWidget * {
        return NewConfigForm(owner, windows);
    };
    manager.FormLook(QStringLiteral("Comfirm")).FormClass = TFormManager::FormClassOf<TFormConfirm>();
    manager.FormLook(QStringLiteral("Adjust")).FormClass = SensorFormOf<TFormAdjust>(windows);
    manager.FormLook(QStringLiteral("Calib")).FormClass = SensorFormOf<TFormCalib>(windows);
}
