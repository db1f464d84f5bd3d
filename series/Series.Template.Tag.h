#pragma once

#include "measurement/Files.Meas.Tag.h"
#include "measurement/Rows.h"
#include "series/Series.Template.h"

namespace SeriesTemplate {
// Holds the rows before the tagged file is built on them: without rows the tagged file reads neither
// the remark nor the standard's text.
struct TRowsHolder
{
    TRows Rows;
};
} // namespace SeriesTemplate

// The tagged template (".qzr"): the chunks of a measurement's rule, then the options (four lines,
// vehicle-maker report, points not editable), the routing sheet and one chunk per point that is not
// blank. Texts are Windows-1252. A loaded template carries the standard's default limits.
class TTagTemplate : private SeriesTemplate::TRowsHolder, public TTagFile, public ITemplate
{
public:
    TTagTemplate();

    void SetReportType(TReportType value) override;
    TReportType GetReportType() const override;
    TPunkteList &Punkte() override { return FPunkte; }
    void SetNoEditPunkte(bool value) override { FNoEdit = value; }
    bool GetNoEditPunkte() const override { return FNoEdit; }
    void SetRouting(const QString &value) override { FRouting = value; }
    QString GetRouting() const override { return FRouting; }

protected:
    void WriteTags(TTagFileWriter &writer) override;
    bool ReadTag(TTagFileReader &reader) override;
    void BeforeLoad() override;
    void AfterLoad() override;

private:
    void ReadPoint(const QString &text);

    bool FS4Lines = false;
    bool FTZ = false;
    bool FNoEdit = false;
    TPunkteList FPunkte;
    QString FRouting;
};
