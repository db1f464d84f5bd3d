#include "foundation/base/DeviceWrite.h"

#include <QSaveFile>

bool WriteAll(QIODevice &device, QByteArrayView data)
{
    for (qsizetype written = 0; written < data.size();) {
        const qint64 count = device.write(data.data() + written, data.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

std::optional<QString> SaveWhole(const QString &fileName, QByteArrayView data)
{
    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile writes its last piece while it commits, loses that write's
    // error and puts the cut file in place.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteAll(file, data) && file.commit())
        return std::nullopt;
    return file.errorString();
}
