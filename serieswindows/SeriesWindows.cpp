#include "serieswindows/SeriesWindows.h"

#include "serieswindows/Series.DialogPruefung.h"
#include "serieswindows/Series.Expr.Form.h"
#include "serieswindows/Series.OptionForm.h"
#include "ui/controls/FormManager.h"

void RegisterSeriesForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Series.Option")).FormClass = TFormManager::FormClassOf<TFormReiheOpt>();
    manager.FormLook(QStringLiteral("Inspect")).FormClass = TFormManager::FormClassOf<TFormDialogPruefung>();
    // Both names start the look "Series.Data"; while the program has no database series, the series
    // on files answers to both.
    for (const char *name : {"Series.Expr", "Series.Data"})
        manager.FormLook(QString::fromLatin1(name)).FormClass = TFormManager::FormClassOf<TFormSeriesExpr>();
}
