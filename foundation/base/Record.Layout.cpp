/*
 * Words the errors for records that do not fit and moves short texts between a record and
 * string64. Both Str methods ask Room for the whole 64-byte field first, so one that crosses the
 * record's end raises before a byte is touched.
 */
#include "foundation/base/Record.Layout.h"

#include <QCoreApplication>

namespace {

constexpr std::size_t String64Size = 64;

QString tr(const char *text)
{
    return QCoreApplication::translate("Record.Layout", text);
}

} // namespace

ERecordBounds ERecordBounds::Field(std::size_t offset, std::size_t width, std::size_t size)
{
    // For example, 4 bytes at offset 62 of a 64-byte record end up here, as only 2 bytes are left.
    return ERecordBounds(tr("Das Feld an Byte %1 mit %2 Bytes liegt außerhalb des Datensatzes von %3 Bytes")
                             .arg(offset)
                             .arg(width)
                             .arg(size));
}

ERecordBounds ERecordBounds::Truncated(std::size_t available, std::size_t size)
{
    return ERecordBounds(tr("Datensatz unvollständig: %1 von %2 Bytes").arg(available).arg(size));
}

ERecordBounds ERecordBounds::NoRoom(std::size_t available, std::size_t size)
{
    return ERecordBounds(tr("Kein Platz für den Datensatz: %1 von %2 Bytes").arg(available).arg(size));
}

void TRecordWriter::Str(std::size_t offset, const string64 &text)
{
    const QByteArray bytes = text.ToBytes();
    // The copy goes by the length of bytes, so ToBytes must give no more than 64.
    std::ranges::copy(bytes, Room(offset, String64Size).begin());
}

void TRecordReader::Str(std::size_t offset, string64 &text)
{
    text = string64::FromBytes(QByteArrayView(Room(offset, String64Size)));
}
