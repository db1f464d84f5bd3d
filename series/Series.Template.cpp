/*
 * Picks the template class by file suffix and keeps one lazily created rule point per standard for
 * the templates' points.
 */
#include "series/Series.Template.h"

#include "measurement/Rule.Points.h"
#include "series/Series.Template.Tag.h"
#include "series/Series.Template.XML.h"

#include <QFileInfo>

#include <array>

std::unique_ptr<ITemplate> TTemplate::Create(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("qzr"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TTagTemplate>();
    return std::make_unique<TXmlTemplate>();
}

const TRulePoint *TemplateRulePoint(TRichtlinie standard)
{
    static std::array<std::unique_ptr<TRulePoint>, StandardCount> points;
    // Values outside richtKein to richtNil share the richtNil slot, so the index never leaves that
    // range.
    const int index = standard >= richtKein && standard <= richtNil ? int(standard) : int(richtNil);
    std::unique_ptr<TRulePoint> &point = points[size_t(index)];
    if (!point)
        point = TRulePoint::CreateRulePoint(TRichtlinie(index));
    return point.get();
}
