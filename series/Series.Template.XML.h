#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "measurement/Files.Types.h"
#include "series/Series.Template.h"

#include <memory>

class TDomDocument;
struct _xmlNode;

// The XML template (".qzrx"): "Profile" with "Inspection" (standard and properties), "Points", "Report"
// and "Remark". The document read is kept, so that saving changes only what the program knows and keeps
// every other attribute and element. A file that does not exist yet is not an error: its name is
// taken, and the first save creates it.
class TXmlTemplate : public TQzFile, public ITemplate
{
public:
    MORV_NESTED_ENUM(TReportLayout, ltStandard, lt4Lines, ltTZ);

    TXmlTemplate();
    ~TXmlTemplate() override;

    TFileFormat FileFormat() const override { return ftQzrx; }
    void LoadFile(const QString &fileName) override;
    // An empty name writes nothing, but is taken.
    void SaveFile(const QString &fileName) override;

    void SetReportType(TReportType value) override { FLayout = TReportLayout(value); }
    TReportType GetReportType() const override { return TReportType(FLayout); }
    TPunkteList &Punkte() override { return FPunkte; }
    void SetNoEditPunkte(bool value) override { FNoEdit = value; }
    bool GetNoEditPunkte() const override { return FNoEdit; }
    void SetRouting(const QString &value) override { FRouting = value; }
    QString GetRouting() const override { return FRouting; }

protected:
    void WriteFormat(const QString &fileName) override;
    void ReadFormat(const QString &fileName) override;

private:
    void ReadInspection(_xmlNode *node);
    void ReadPoints(_xmlNode *node);
    void WriteInspection(_xmlNode *node);
    void WritePoints(_xmlNode *node);
    void WritePoint(_xmlNode *node, const TPunkt &point);
    _xmlNode *Root();

    std::unique_ptr<TDomDocument> FDocument;
    TPunkteList FPunkte;
    bool FNoEdit = false;
    TReportLayout FLayout = ltStandard;
    QString FRouting;
};
