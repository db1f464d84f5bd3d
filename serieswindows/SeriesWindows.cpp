#include "serieswindows/SeriesWindows.h"

#include "database/Data.Build.h"
#include "database/Data.Main.h"
#include "serieswindows/Series.Data.Form.h"
#include "serieswindows/Series.Define.Form.h"
#include "serieswindows/Series.DialogPruefung.h"
#include "serieswindows/Series.Expr.Form.h"
#include "serieswindows/Series.OptionForm.h"
#include "ui/controls/FormManager.h"

#include <QFileInfo>

bool ResultDatabaseAvailable()
{
    return GetDataBuild().Connected() || QFileInfo::exists(TDataConnect::UdlFileName());
}

void RegisterSeriesForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Series.Option")).FormClass = TFormManager::FormClassOf<TFormReiheOpt>();
    manager.FormLook(QStringLiteral("Inspect")).FormClass = TFormManager::FormClassOf<TFormDialogPruefung>();
    manager.FormLook(QStringLiteral("Series.Define")).FormClass =
        TFormManager::FormClassOf<TFormSeriesDefine>();
    manager.FormLook(QStringLiteral("Series.Expr")).FormClass = TFormManager::FormClassOf<TFormSeriesExpr>();
    // Both names start the look "Series.Data": the series on the result database where the program has
    // one, else the series on files, so that the main window's series command always opens a window.
    manager.FormLook(QStringLiteral("Series.Data")).FormClass = [](QWidget *owner) -> QWidget * {
        if (ResultDatabaseAvailable())
            return new TFormSeriesData(owner);
        return new TFormSeriesExpr(owner);
    };
}
