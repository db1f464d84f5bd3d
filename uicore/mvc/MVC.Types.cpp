/*
 * Tests, compares, converts and prints the QVariant values that model fields carry. The predicates
 * decide by exact metatype, which keeps Null, Unassigned and an empty string distinguishable, and
 * the comparison and the integer conversion build on them. FormatValue scans its format text once
 * from left to right and sends integer conversions through VarToInt, so a value that is no integer
 * raises the same EMvcError there. No state is kept between calls.
 */
#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("MVC.Types", text);
}

} // namespace

QVariant VarNull()
{
    return QVariant::fromValue(nullptr);
}

bool VarIsNull(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool VarIsEmpty(const QVariant &value)
{
    return !value.isValid();
}

bool VarIsNullOrEmpty(const QVariant &value)
{
    return VarIsEmpty(value) || VarIsNull(value);
}

bool VarIsEmptyText(const QVariant &value)
{
    if (VarIsNullOrEmpty(value))
        return true;
    return value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty();
}

bool VarSameValue(const QVariant &left, const QVariant &right)
{
    // Types must match exactly before values are looked at: an int 1 and a qint64 1 count as
    // different, and so do Null and Unassigned.
    if (left.metaType() != right.metaType())
        return false;
    if (left.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList a = left.toList();
        const QVariantList b = right.toList();
        if (a.size() != b.size())
            return false;
        // Elements go through this function again because QVariant's own == converts between
        // numeric types and would let a list holding int 1 equal one holding qint64 1.
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!VarSameValue(a[i], b[i]))
                return false;
        return true;
    }
    return VarIsNullOrEmpty(left) || left == right;
}

bool VarIsNumeric(const QVariant &value)
{
    if (VarIsNullOrEmpty(value))
        return false;
    if (value.metaType() == QMetaType::fromType<QString>()) {
        bool ok = false;
        value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    bool ok = false;
    value.toLongLong(&ok);
    return ok;
}

qint64 VarToInt(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.metaType() == QMetaType::fromType<QString>()
                              ? value.toString().trimmed().toLongLong(&ok)
                              : value.toLongLong(&ok);
    // The second test refuses Null and Unassigned whatever the conversion reported, so "no value"
    // cannot turn into 0.
    if (!ok || VarIsNullOrEmpty(value))
        throw EMvcError(Tr("'%1' ist kein gültiger Integerwert").arg(value.toString()));
    return number;
}

void CheckMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the check passes.
    if (app && QThread::currentThread() != app->thread())
        throw EMvcError(Tr("Listen und Einträge dürfen nur im Hauptthread benutzt werden"));
}

QString FormatValue(const QString &format, const QVariant &value)
{
    QString result;
    bool used = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            result += c;
            continue;
        }
        qsizetype j = i + 1;
        if (j < format.size() && format[j] == u'%') {
            result += u'%';
            i = j;
            continue;
        }
        const bool left = j < format.size() && format[j] == u'-';
        if (left)
            ++j;
        // After "-" a zero is not a flag but the first width digit: "%-05d" pads with blanks on
        // the right to 5 places.
        const bool zeros = !left && j < format.size() && format[j] == u'0';
        if (zeros)
            ++j;
        int width = 0;
        while (j < format.size() && format[j].isDigit())
            width = width * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < format.size() && format[j] == u'.') {
            precision = 0;
            ++j;
            while (j < format.size() && format[j].isDigit())
                precision = precision * 10 + format[j++].digitValue();
        }
        // A text that ends inside a conversion fails here, and so does a second conversion, since
        // there is only one value; "%%" was handled above and does not count.
        if (j >= format.size() || used)
            throw EMvcError(Tr("Ungültiges Format '%1'").arg(format));
        QString text;
        switch (format[j].unicode()) {
        case u's':
            text = value.toString();
            if (precision >= 0)
                text = text.left(precision);
            break;
        case u'd':
            text = QString::number(VarToInt(value));
            break;
        case u'u':
            // The cast wraps negative numbers to 64 bits, so -1 prints as 18446744073709551615.
            text = QString::number(quint64(VarToInt(value)));
            break;
        case u'x':
        case u'X':
            text = QString::number(quint64(VarToInt(value)), 16);
            if (format[j] == u'X')
                text = text.toUpper();
            if (precision > 0)
                text = text.rightJustified(precision, u'0');
            break;
        case u'f':
        case u'g':
        case u'e':
            text =
                QString::number(value.toDouble(), char(format[j].unicode()), precision < 0 ? 6 : precision);
            break;
        default:
            throw EMvcError(Tr("Ungültiges Format '%1'").arg(format));
        }
        used = true;
        // Zeros belong between sign and digits: "%05d" with -42 pads "42" to 4 places and gives
        // "-0042". Text longer than the width is not cut.
        if (zeros && text.startsWith(u'-'))
            result += u'-' + text.mid(1).rightJustified(width - 1, u'0');
        else
            result += left ? text.leftJustified(width) : text.rightJustified(width, zeros ? u'0' : u' ');
        i = j;
    }
    return result;
}
