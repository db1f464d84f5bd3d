#include "resultdb/Data.SchemaXml.h"

#include <QFile>

// The resources of a static library are registered by hand, from the global namespace.
static void InitMorvelDataResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(morveldata);
        return true;
    }();
    Q_UNUSED(registered);
}

QByteArray MorvelDataSchemaXml()
{
    InitMorvelDataResource();
    QFile file(QStringLiteral(":/XML/MorvelData"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString MorvelDataLocalFileName(const QString &language)
{
    return QStringLiteral("MorvelData.Local_%1.xml").arg(language);
}
