/*
 * Writes a template as tagged chunks and reads it back: report options, routing text and one text
 * chunk per measuring point, on top of what TTagFile stores. Loading needs the order BeforeLoad,
 * ReadTag for each chunk, AfterLoad, because points are only ever appended and the rule's limits
 * are set last. Tags not handled here go on to TTagFile.
 */
#include "series/Series.Template.Tag.h"

#include "foundation/base/Exceptions.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Series.Template", text);
}

// A number part of a point chunk; missing parts give fallback, other texts end the load.
int NumberPart(const QStringList &parts, int index, int fallback)
{
    // Only an absent part gets the fallback; a part that is present but empty fails toInt and
    // throws.
    if (index >= parts.size())
        return fallback;
    bool ok = false;
    const int value = parts[index].toInt(&ok);
    if (!ok)
        throw EConvertError(tr("\"%1\" ist kein gültiger Integerwert").arg(parts[index]));
    return value;
}

} // namespace

TTagTemplate::TTagTemplate() : TTagFile(DefaultStandard(), &Rows)
{
    FFileType = ftVorlage;
}

void TTagTemplate::SetReportType(TReportType value)
{
    // repSingle leaves both flags false.
    FS4Lines = value == repAll;
    FTZ = value == repUser;
}

TReportType TTagTemplate::GetReportType() const
{
    // FTZ wins if a loaded chunk has set both flags.
    return FTZ ? repUser : FS4Lines ? repAll : repSingle;
}

void TTagTemplate::WriteTags(TTagFileWriter &writer)
{
    TTagFile::WriteTags(writer);
    // ReadTag relies on this byte order.
    const std::uint8_t options[3] = {std::uint8_t(FS4Lines), std::uint8_t(FTZ), std::uint8_t(FNoEdit)};
    writer.Save(tagOpt, sizeof options, options);
    writer.SaveAnsiStr(tagRout, FRouting);
    for (const PPunkt &point : FPunkte) {
        if (TPunkt::IsBlank(point.get()))
            continue;
        QString text = QStringLiteral("%1\r%2\r%3")
                           .arg(point->Messpunkt())
                           .arg(point->Messart())
                           .arg(point->Manuell() ? 1 : 0);
        // The name is the optional fourth part, so an unnamed point gives three parts.
        if (!point->Name().isEmpty())
            text += QLatin1Char('\r') + point->Name();
        writer.SaveAnsiStr(tagPnkt, text);
    }
}

bool TTagTemplate::ReadTag(TTagFileReader &reader)
{
    switch (reader.Tag()) {
    case tagOpt: {
        std::uint8_t options[3] = {};
        reader.Load(options, sizeof options);
        FS4Lines = options[0] != 0;
        FTZ = options[1] != 0;
        FNoEdit = options[2] != 0;
        return true;
    }
    case tagRout:
        FRouting = reader.LoadAnsiStr();
        return true;
    case tagPnkt:
        ReadPoint(reader.LoadAnsiStr());
        return true;
    default:
        return TTagFile::ReadTag(reader);
    }
}

void TTagTemplate::ReadPoint(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\r'));
    // "A\r3\r1\rK" gives point A, index 3, manual, key K; a bare "A" gives index -1, not manual,
    // empty key.
    const int index = NumberPart(parts, 1, -1);
    const bool manual = NumberPart(parts, 2, 0) > 0;
    const QString key = parts.size() > 3 ? parts[3] : QString();
    // Uses the rule present when this chunk is read, richtNil if there is none.
    const TRichtlinie standard = FRule ? FRule->Richtlinie() : richtNil;
    FPunkte.Add(TPunkt::Create(key, QString(), parts[0], TemplateRulePoint(standard), index, manual));
}

void TTagTemplate::BeforeLoad()
{
    TTagFile::BeforeLoad();
    FPunkte.Clear();
    // A file lacking the options tag would otherwise keep the previous template's flags.
    FS4Lines = FTZ = FNoEdit = false;
    FRouting.clear();
    Rows.Clear();
}

void TTagTemplate::AfterLoad()
{
    TTagFile::AfterLoad();
    if (FRule)
        FRule->LoadDefLimits();
}
