#pragma once

#include "measurement/Data.Enums.h"
#include "series/Series.Base.h"
#include "series/Series.Mess.h"
#include "series/Series.Punkt.h"
#include "series/Series.Types.h"

#include <QString>

#include <memory>

class IProgress;
class ITemplate;
class TPropList;
class TResultSet;

// Which list of the series IsDirty asks about.
enum class TListType
{
    ltPunkt,
    ltMess
};

// The express series on files alone: a template gives the standard with the common properties, the
// points and the report layout; measurement files are paired row by row with the points, synchronised
// (the properties and each row's point go into the files, which may move into their object folder) and
// reported. The series owns its one current template; opening or making another replaces it only once
// the new one is ready. Main thread only.
class TSeriesExpr : public TSeriesBase
{
public:
    // What a template brings besides its rule and points.
    struct TTemplateLayout
    {
        QString Routing;
        TReportType ReportType = repSingle;
    };

    // common must be an express series' (agents in tmExpress).
    explicit TSeriesExpr(std::unique_ptr<TSerialCommon> common);
    ~TSeriesExpr() override;

    // The template's file name; empty without template or for one never saved.
    QString TemplateFileName() const;
    // A new, empty template for that file's form; nothing is loaded.
    void NewTemplate(const QString &fileName);
    // The template of that file (a new one with the defaults for an empty name) becomes the series':
    // its rule, its points and its layout. A file that cannot be read leaves the series as it was.
    TTemplateLayout LoadTemplate(const QString &fileName);
    // The series' rule, points and layout saved into the current template under fileName.
    void SaveTemplate(const QString &fileName, const TTemplateLayout &layout);
    bool EditPoints() const { return FEditPoints; }

    // The measurement list takes the loaded measurements and opens.
    void LoadMeasures(const TSyncList &messungen);
    // The measurements of the list, row i pairing with point i.
    const TSyncList &DataList() const;
    const TROptions &Options() const { return FOptions; }
    void SetOptions(const TROptions &value);
    bool IsDirty(TListType listType) const;

    void OpenSeries() override;
    void CloseSeries() override;

    // Writes the series into every file: the properties of the series rule and the point of its row.
    // When the files are to move into the object folder and two of them would get the same path there,
    // or a path that is taken, EMorvellant says so before any file is written. Any other failure ends
    // the progress and propagates; files written before it stay written.
    const TSyncList &Synchronisierung(IProgress &progress, const TSyncContext &context);
    // Takes the pairing out of every file.
    const TSyncList &UnsyncMessungen(IProgress &progress, const TSyncContext &context);
    // The report's entries: every point that is not blank with the measurement of its own row.
    std::unique_ptr<TResultSet> BuildResultSet() const;
    // The details and the calibration date of the first measurement.
    void GetPropList(TPropList &list) const;

protected:
    void RuleChanged() override;

private:
    // The point that stands for rows without a point of their own, from the series rule.
    PPunkt DefaultPoint(TPointType type) const;
    void ReplaceTemplate(std::unique_ptr<ITemplate> value);

    TROptions FOptions;
    std::unique_ptr<ITemplate> FTemplate;
    bool FEditPoints = true;
    // Held here: the agents and the validation only refer to them.
    PPunkt FDefaultPoint;
    PPunkt FValidatePoint;
};
