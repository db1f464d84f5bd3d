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

void RegisterBoxForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Measure")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormMessDiag>(owner);
    };
    manager.FormLook(QStringLiteral("Offset")).FormClass = TFormManager::FormClassOf<TFormOffset>();
    manager.FormLook(QStringLiteral("SaveRule")).FormClass = TFormManager::FormClassOf<TFormSaveRule>();
    manager.FormLook(QStringLiteral("Upload")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormUploadAll>(owner);
    };
    manager.FormLook(QStringLiteral("Upload.One")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormUploadOne>(owner);
    };
    manager.FormLook(QStringLiteral("Details")).FormClass = TFormManager::FormClassOf<TFormSenData>();
    manager.FormLook(QStringLiteral("Config")).FormClass = [](QWidget *owner) -> QWidget * {
        return NewConfigForm(owner);
    };
    manager.FormLook(QStringLiteral("Comfirm")).FormClass = TFormManager::FormClassOf<TFormConfirm>();
    manager.FormLook(QStringLiteral("Adjust")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormAdjust>(owner);
    };
    manager.FormLook(QStringLiteral("Calib")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormCalib>(owner);
    };
}
