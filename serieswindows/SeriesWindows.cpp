#include "serieswindows/SeriesWindows.h"

#include "serieswindows/Series.DialogPruefung.h"
#include "serieswindows/Series.OptionForm.h"
#include "ui/controls/FormManager.h"

void RegisterSeriesForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Series.Option")).FormClass = TFormManager::FormClassOf<TFormReiheOpt>();
    manager.FormLook(QStringLiteral("Inspect")).FormClass = TFormManager::FormClassOf<TFormDialogPruefung>();
}
