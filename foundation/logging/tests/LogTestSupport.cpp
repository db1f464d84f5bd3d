/*
 * Lets log tests wait for a condition while events run, read a written log as bytes or lines, and
 * take a tagged binary stream apart into records. ReadTagRecords walks the stream from front to
 * back, so each tag's case has to consume exactly the bytes of its record; one byte too few or too
 * many makes the next tag wrong.
 */
#include "LogTestSupport.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/logging/Logging.Adapters.h"
#include "foundation/logging/Logging.Stream.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

// The condition is asked before the clock, so one that already holds succeeds even with a limit of
// zero, and it gets a last look after the final sleep.
bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; this pause keeps the loop from
        // taking a whole core.
        QThread::msleep(2);
    }
    return true;
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList ReadTextLog(const QString &path)
{
    QByteArray bytes = ReadFileBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Two lines "a" and "b", each ended by CR LF, split into a, b and an empty string; that last
    // part is no line and is removed. An empty file ends as an empty list in the same way.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

void SkipAgent(QIODevice &stream)
{
    ReadShortUtf8Text(stream);
    ReadUInt32(stream);
    const int keys = ReadByteValue(stream);
    ReadBytes(stream, 12 * keys);
}

} // namespace

std::vector<TTagRecord> ReadTagRecords(const QByteArray &bytes, const TLogFamily &family)
{
    std::vector<TTagRecord> records;
    QByteArray data = bytes;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        TTagRecord record;
        record.Tag = ReadByteValue(stream);
        const qint64 start = stream.pos();
        switch (record.Tag) {
        case tagItem:
            // The stream stands behind the type byte when CreateItem starts, as arguments are
            // evaluated before the call.
            record.Item = family.CreateItem(ReadByteValue(stream), stream);
            record.Text = record.Item->Text();
            break;
        case tagText:
        case tagSysMsg:
        case tagName:
        case tagTypeName:
        case tagTitle:
        case tagDescription:
            record.Text = ReadShortUtf8Text(stream);
            break;
        case tagSignature:
            record.Text = QString::fromLatin1(ReadBytes(stream, 3));
            record.Raw = ReadBytes(stream, 1);
            break;
        case tagProperties: {
            // The record is parsed field by field just to find its end; the rewind below then
            // takes all its bytes at once.
            ReadBytes(stream, 6);
            ReadShortUtf8Text(stream);
            ReadBytes(stream, 4);
            // The handler's part: formats of the family and the name table of the log types.
            for (int i = ReadByteValue(stream); i > 0; --i) {
                for (int text = 0; text < 3; ++text)
                    ReadShortUtf8Text(stream);
                ReadByteValue(stream);
            }
            for (int i = ReadByteValue(stream); i > 0; --i)
                for (int text = 0; text < 3; ++text)
                    ReadShortUtf8Text(stream);
            const int names = ReadByteValue(stream);
            for (int i = 0; i < names; ++i)
                ReadShortUtf8Text(stream);
            const int extras = ReadByteValue(stream);
            if (extras > 0)
                ReadByteValue(stream);
            for (int i = 0; i < extras; ++i) {
                ReadByteValue(stream);
                ReadShortUtf8Text(stream);
            }
            const int manager = ReadByteValue(stream);
            SkipAgent(stream);
            if (manager >= mtSwitches)
                ReadBytes(stream, 4 * ReadByteValue(stream));
            if (manager == mtSections)
                SkipAgent(stream);
            const qint64 end = stream.pos();
            stream.seek(start);
            record.Raw = ReadBytes(stream, end - start);
            break;
        }
        case tagTimeFormat:
            record.Raw = ReadBytes(stream, 9);
            break;
        case tagBegin:
        case tagData:
        case tagClear:
            break;
        default:
            ADD_FAILURE() << "unknown tag " << record.Tag << " at " << start - 1;
            // The length of an unknown record is unknown too, so reading stops and the records
            // before it are returned.
            return records;
        }
        records.push_back(record);
    }
    return records;
}
