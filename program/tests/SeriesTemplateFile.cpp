/*
 * Builds a series template in memory from a standard's rule and a list of point titles and saves
 * it to the given path, all between creating and freeing the points' owner list.
 */
#include "program/tests/SeriesTemplateFile.h"

#include "measurement/Rule.Classes.h"
#include "series/Series.Punkt.h"
#include "series/Series.Template.h"

#include <memory>

QString WriteSeriesTemplate(const QString &path, const QString &remark, const QStringList &points,
                            const QString &routing, TRichtlinie standard)
{
    TPunkt::CreateOwnerList();
    {
        // The inner block destroys the template before FreeOwnerList runs below.
        const std::unique_ptr<ITemplate> written = TTemplate::Create(path);
        written->NewRule(standard);
        TRule &rule = *written->GetRule();
        rule.Prop.Bas.Objekt = string64(QStringLiteral("Halle 3"));
        rule.Bemerkung = remark;
        // Points are added in title order and differ only in title; an empty list adds none.
        for (const QString &title : points)
            written->Punkte().Add(TPunkt::Create(QString(), title, QString(), ptNone,
                                                 TemplateRulePoint(standard), false, false, TLimit()));
        written->SetRouting(routing);
        written->SaveFile(path);
    }
    TPunkt::FreeOwnerList();
    return path;
}
