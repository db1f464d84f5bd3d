/*
 * Keeps one log file open and locked while a log writes into it, as text lines or as tagged
 * records. Opening takes the lock, points the inherited writer at the file and puts down either a
 * head or a continuation mark; the derived classes decide what these and the items look like.
 * Whatever is written runs through WriteOut, which flushes and reports a refusal with path and
 * reason.
 */
#include "foundation/logging/Logging.Files.h"

#include "foundation/base/Exceptions.h"
#include "foundation/logging/Logging.Handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/file.h>

namespace {

[[noreturn]] void RaiseOpenError(const QString &path, const QString &reason)
{
    throw EWriteError(
        QCoreApplication::translate("Logging.Files", "Log-Datei \"%1\" kann nicht geöffnet werden: %2")
            .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

TLogFileAdapter::TLogFileAdapter(const QString &path, bool newFile) : FPath(path), FNewFile(newFile)
{}

TLogFileAdapter::~TLogFileAdapter() = default;

void TLogFileAdapter::Open()
{
    // A file still held by this adapter goes first: its flock would refuse the second open of the
    // same path, even within one process.
    Close();
    const QFileInfo info(FPath);
    if (!QDir().mkpath(info.absolutePath()))
        RaiseOpenError(FPath, QCoreApplication::translate("Logging.Files", "Ordner fehlt"));
    // Stays local until the lock is held, so a failure closes the file again and leaves the
    // adapter without a stream.
    auto file = std::make_unique<QFile>(FPath);
    // Unbuffered: every line reaches the file at once, and a refused write says why.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        RaiseOpenError(FPath, file->errorString());
    // Other writers are kept out; readers are not affected.
    if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
        RaiseOpenError(FPath, QCoreApplication::translate("Logging.Files",
                                                          "wird von einem anderen Programm geschrieben"));
    FLogStream = std::move(file);
    FWriter->SetStream(FLogStream.get());
    try {
        WriteOut([this] {
            // A new file empties the old one only once it holds the lock: deleting it first would
            // take the file away from a writer that still has it open.
            if (FLogStream->size() > 3 && !FNewFile) {
                // ReadWrite starts at position 0; without the seek the mark would overwrite the
                // old head.
                FLogStream->seek(FLogStream->size());
                WriteContinue();
            } else {
                FLogStream->resize(0);
                WriteHead();
            }
        });
    } catch (...) {
        // A file whose head or mark could not be written must not stay locked.
        Close();
        throw;
    }
}

void TLogFileAdapter::Close()
{
    // The writer lets go of the stream before the file is freed; freeing it closes the file and so
    // gives up the lock.
    if (FWriter)
        FWriter->SetStream(nullptr);
    FLogStream.reset();
}

void TLogFileAdapter::Clear()
{
    Close();
    QFile::remove(FPath);
    // With the old file gone, Open finds size 0 and writes a head even when FNewFile is false.
    Open();
}

void TLogFileAdapter::WriteOut(const std::function<void()> &write)
{
    QString reason;
    try {
        write();
        if (!FLogStream || FLogStream->flush())
            return;
        reason = FLogStream->errorString();
    } catch (const EWriteError &error) {
        // The file's own error text is preferred; the writer's message serves only when the file
        // reports no error.
        reason = FLogStream && FLogStream->error() != QFileDevice::NoError ? FLogStream->errorString()
                                                                           : error.message();
    }
    throw EWriteError(
        QCoreApplication::translate("Logging.Files", "Log-Datei \"%1\" kann nicht geschrieben werden: %2")
            .arg(QDir::toNativeSeparators(FPath), reason));
}

QString TLogFileAdapter::ContinueText() const
{
    return QStringLiteral("Log from %1").arg(TLogStreamWriter::DateText(FHandler->Header.Date));
}

void TLogTextFileAdapter::Write(const QString &value, TLogItem *item)
{
    TLogFileAdapter::Write(value, item);
    WriteOut([&] { FWriter->WriteItemText(value); });
}

void TLogTextFileAdapter::WriteHead()
{
    FWriter->WriteHeadLines();
}

void TLogTextFileAdapter::WriteContinue()
{
    // An empty line sets the new run apart from the old one.
    FWriter->WriteItemText(QString());
    FWriter->WriteItemText(ContinueText());
}

void TLogTagFileAdapter::Write(const QString &value, TLogItem *item)
{
    TLogFileAdapter::Write(value, item);
    WriteOut([&] { FWriter->WriteItem(value, item); });
}

void TLogTagFileAdapter::WriteHead()
{
    FWriter->WriteHeader();
    FWriter->WriteBegin();
}

void TLogTagFileAdapter::WriteContinue()
{
    FWriter->WriteSysMsg(ContinueText());
}
