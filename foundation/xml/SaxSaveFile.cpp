#include "foundation/xml/SaxSaveFile.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {

[[noreturn]] void RaiseFileError(const QSaveFile &file)
{
    throw Exception(
        QCoreApplication::translate("SaxSaveFile", "Die Datei \"%1\" kann nicht geschrieben werden: %2")
            .arg(file.fileName(), file.errorString()));
}

} // namespace

void SaveXmlFile(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile loses the error of its last flush (a full disk) and commits the
    // cut file over the old one. The writers hand over large pieces, so the buffer gains nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseFileError(file);
    write(file); // an exception here discards the temporary file with the QSaveFile
    if (!file.commit())
        RaiseFileError(file);
}
