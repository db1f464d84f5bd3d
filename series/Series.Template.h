#pragma once

#include "measurement/Data.Enums.h"
#include "measurement/Files.Types.h"
#include "series/Series.Punkt.h"

#include <QString>

#include <memory>

class TRulePoint;

// A series template ("Vorlage"): the standard with the common properties of an inspection, the ordered
// measuring points with their limit kinds, the report layout, the routing-sheet template and a remark
// (the properties and the remark live in the template's rule). Two file forms: the XML form (".qzrx")
// and the older tagged form (".qzr"). Main thread only.
class ITemplate : public virtual IFile
{
public:
    virtual void SetReportType(TReportType value) = 0;
    virtual TReportType GetReportType() const = 0;
    // The template's own points; the caller assigns the series' points into it before saving.
    virtual TPunkteList &Punkte() = 0;
    // The points may not be edited.
    virtual void SetNoEditPunkte(bool value) = 0;
    virtual bool GetNoEditPunkte() const = 0;
    virtual void SetRouting(const QString &value) = 0;
    virtual QString GetRouting() const = 0;
};

class TTemplate
{
public:
    // A new template for the file's form: ".qzr" the tagged form, any other name the XML form; it starts
    // with a rule of the program's default standard. The caller owns it: a template stays valid as long
    // as its holder keeps it, whatever other templates are made meanwhile.
    static std::unique_ptr<ITemplate> Create(const QString &fileName);
};

// The point rules of a standard for the points of templates. They live as long as the program, so that a
// point never outlives the rule point it refers to, whichever template or rule made it.
const TRulePoint *TemplateRulePoint(TRichtlinie standard);
