#include "dbaccess/Db.BooleanValue.h"

#include <QByteArray>

QVariant BooleanValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    const int type = value.typeId();
    if (type == QMetaType::QByteArray || type == QMetaType::QString) {
        // A raw bit is below the digit '0'; a digit or a word is read as a text.
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() == 1 && uchar(bytes[0]) < uchar('0'))
            return bytes[0] != 0;
    }
    return value.toBool();
}
