/*
 * Parses the embedded schema description into the schema the loader owns, then adds header, views
 * and captions to it, and last overlays the texts of the user's language file, which needs the
 * finished schema.
 */
#include "database/Data.SchemaLoader.h"

#include "foundation/base/Global.h"
#include "foundation/diagnostics/Language.h"
#include "resultdb/Data.SchemaXml.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.XmlBuild.h"

#include <QFileInfo>

TSchemaLoader::TSchemaLoader()
{
    TXmlToSchema toSchema;
    toSchema.Reader().LoadXml(MorvelDataSchemaXml());
    FSchema = toSchema.BuildSchema();
    TSchemaCreate create;
    create.SetSchema(FSchema.get());
    create.AutoHeader(QStringLiteral("Morvellant V") + ProgramVersionText());
    create.ExpandViews();
    create.BuildTableViews();
    FSchema->AutoTitle = atAll;
    LoadLocal(UserDefaultLocale);
}

TSchemaLoader::~TSchemaLoader() = default;

QString TSchemaLoader::LocalFileName(std::uint32_t locale)
{
    // Only two letters count, so German (DEU) and Austrian (DEA) locales share the file for "DE".
    const QString language = LocaleAbbreviation(locale).left(2);
    return language.isEmpty() ? QString() : ProgramFolder() + MorvelDataLocalFileName(language);
}

void TSchemaLoader::LoadLocal(std::uint32_t locale)
{
    const QString fileName = LocalFileName(locale);
    if (!FSchema || fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    ReadSchemaLocal(*FSchema, fileName);
    FSchema->AutoTitle = atAll;
}
