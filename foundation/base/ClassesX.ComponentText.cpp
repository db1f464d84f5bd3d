/*
 * Renders a QObject and its descendants as indented text by walking their meta-objects. The whole
 * text is built in memory before SaveWhole gets it, so an error while rendering never touches the
 * file.
 */
#include "foundation/base/ClassesX.ComponentText.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/SaveWhole.h"
#include "foundation/base/VariantKinds.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QObject>
#include <QTextStream>

namespace {

// Works on a copy, as replace changes its string in place: it's becomes 'it''s'.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The order of the tests decides the form: enumerations come first, so that they appear by name
// and not as numbers, and Bool comes before the number tests. What is left is quoted as text,
// which is empty for a type that QVariant cannot convert to a string.
QString valueText(const QMetaProperty &property, const QVariant &value)
{
    if (property.isEnumType()) {
        const QMetaEnum meta = property.enumerator();
        const int number = value.toInt();
        if (property.isFlagType())
            return QLatin1Char('[') +
                   QString::fromLatin1(meta.valueToKeys(number)).replace(u'|', QStringLiteral(", ")) +
                   QLatin1Char(']');
        return QString::fromLatin1(meta.valueToKey(number));
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // 17 significant digits let a double be read back exactly, and the C locale keeps the decimal
    // point: 0.1 is written as 0.10000000000000001.
    if (IsFloat(value))
        return QLocale::c().toString(value.toDouble(), 'g', 17);
    if (IsIntegral(value))
        return IntegralText(value);
    return quoted(value.toString());
}

void writeObject(QTextStream &out, const QObject &object, const QString &indent)
{
    const QMetaObject *meta = object.metaObject();
    out << indent << "object " << object.objectName() << ": " << meta->className() << '\n';
    const QString inner = indent + QStringLiteral("  ");
    // Counts from 0 and so includes the properties inherited from base classes; objectName is left
    // out below because the header line already shows it.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || !property.isWritable() || !property.isStored() ||
            qstrcmp(property.name(), "objectName") == 0)
            continue;
        out << inner << property.name() << " = " << valueText(property, property.read(&object)) << '\n';
    }
    for (const QObject *child : object.children())
        writeObject(out, *child, inner);
    out << indent << "end\n";
}

} // namespace

void SaveComponentText(const QObject &component, const QString &fileName)
{
    QString text;
    QTextStream out(&text);
    writeObject(out, component, QString());
    out.flush();
    // Both texts go in with one arg call, so a "%2" inside the file name is not taken for a place
    // marker.
    if (const auto error = SaveWhole(fileName, text.toUtf8()))
        throw EWriteError(
            QCoreApplication::translate("ClassesX", "Datei \"%1\" kann nicht geschrieben werden: %2")
                .arg(fileName, *error));
}
