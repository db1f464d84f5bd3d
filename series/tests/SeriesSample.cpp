/*
 * Writes measurement files for the series tests by filling a document with the measurement sample
 * and then setting the few values a series compares, and builds rules with fixed customer and
 * object texts.
 */
#include "series/tests/SeriesSample.h"

#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QFileInfo>

QString SaveSample(const QString &path, const TSampleFile &spec)
{
    QDir().mkpath(QFileInfo(path).path());
    TMeasFile doc(spec.Standard);
    MeasSample::Fill(doc.Rule(), doc.Rows(), spec.Rows);
    // The values of the spec are set after Fill(), so that they replace what the sample brought
    // along. Message number, instance and minute are cut to eight bits: 256 would be stored as 0.
    TRule &rule = doc.Rule();
    rule.Sen[0].Info.BlockNr = spec.Block;
    rule.Sen[0].Ergebnis.ID.Messung = std::uint8_t(spec.MessNum);
    rule.Sen[0].Info.Instance = std::uint8_t(spec.Instance);
    rule.Sen[0].Ergebnis.Zeitpunkt.Minute = std::uint8_t(spec.Minute);
    rule.SetMeasKind(spec.MeasKind);
    doc.MeasFile().FileInfo().SyncInfo = {spec.DataSet, spec.SyncMode};
    doc.SaveFile(path);
    return path;
}

QString TSampleFolder::Path(const QString &name) const
{
    return QDir(FDir.path()).filePath(name);
}

PRule SeriesRule(TRichtlinie standard, int measKind)
{
    PRule rule = TRule::CreateRule(standard);
    rule->LoadDefault();
    rule->SetMeasKind(measKind);
    rule->Prop.Bas.Kunde = string64(QStringLiteral("Serienkunde"));
    rule->Prop.Bas.Objekt = string64(QStringLiteral("Halle 3"));
    return rule;
}
