#include "foundation/base/SaveWhole.h"

#include "foundation/base/DeviceWrite.h"

#include <QSaveFile>

std::optional<QString> SaveWhole(const QString &fileName, QByteArrayView data)
{
    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile writes its last piece while it commits, loses that write's
    // error and puts the cut file in place.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteAll(file, data) && file.commit())
        return std::nullopt;
    return file.errorString();
}
