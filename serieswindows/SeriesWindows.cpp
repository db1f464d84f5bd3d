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

TFormSeries *OpenedSeries(TSeriesLinks &links, TFormSeries *series)
{
    links.Open = series;
    if (links.OnOpened)
        links.OnOpened(*series);
    return series;
}

void RegisterSeriesForms(TFormManager &manager, TSeriesLinks &links)
{
    // The dialog asks for the series window when it shows, not when it is made: a kept dialog outlives the
    // window it was first shown for.
    manager.FormLook(QStringLiteral("Series.Option")).FormClass = [&links](QWidget *owner) -> QWidget * {
        return new TFormReiheOpt(owner, [&links]() -> IOptionLink * { return links.Open.data(); });
    };
    manager.FormLook(QStringLiteral("Inspect")).FormClass = TFormManager::FormClassOf<TFormDialogPruefung>();
    manager.FormLook(QStringLiteral("Series.Define")).FormClass =
        TFormManager::FormClassOf<TFormSeriesDefine>();
    manager.FormLook(QStringLiteral("Series.Expr")).FormClass = [&links](QWidget *owner) -> QWidget * {
        return OpenedSeries(links, new TFormSeriesExpr(owner, links.Program));
    };
    // Both names start the look "Series.Data": the series on the result database where the program has
    // one, else the series on files, so that the main window's series command always opens a window.
    manager.FormLook(QStringLiteral("Series.Data")).FormClass = [&links](QWidget *owner) -> QWidget * {
        if (ResultDatabaseAvailable())
            return OpenedSeries(links, new TFormSeriesData(owner, links.Program));
        return OpenedSeries(links, new TFormSeriesExpr(owner, links.Program));
    };
}
