#pragma once

#include "foundation/logging/Logging.Adapters.h"

#include <QFile>

#include <functional>
#include <memory>

// A log file: opened for appending, locked against other writers (readers may look at it while the log
// runs), every line written through at once. A file of more than 3 bytes is continued with a mark of
// the new start; a shorter one (nothing, or only a byte-order mark) is started anew with its head.
class TLogFileAdapter : public TLogStreamAdapter
{
public:
    TLogFileAdapter(const QString &path, bool newFile);
    ~TLogFileAdapter() override;

    // Creates missing folders. A file that cannot be opened, or that another writer holds, raises
    // EWriteError naming the file.
    void Open() override;
    void Close() override;
    // Closes the file, deletes it and opens it anew.
    void Clear() override;

    const QString &Path() const { return FPath; }

protected:
    virtual void WriteHead() = 0;
    virtual void WriteContinue() = 0;
    // Runs write and hands what it wrote to the file system, so that a reader sees every line at once.
    // A write the file system refuses raises EWriteError naming the file.
    void WriteOut(const std::function<void()> &write);
    // "Log from" and the date of the log's header.
    QString ContinueText() const;

private:
    QString FPath;
    bool FNewFile;
    std::unique_ptr<QFile> FLogStream;
};

// A text log (".txt"): UTF-8 lines ending in CR LF.
class TLogTextFileAdapter : public TLogFileAdapter
{
public:
    using TLogFileAdapter::TLogFileAdapter;
    void Write(const QString &value, TLogItem *item) override;

protected:
    void WriteHead() override;
    void WriteContinue() override;
};

// A tagged log (".dat"): the header records, then one record per line.
class TLogTagFileAdapter : public TLogFileAdapter
{
public:
    using TLogFileAdapter::TLogFileAdapter;
    void Write(const QString &value, TLogItem *item) override;

protected:
    void WriteHead() override;
    void WriteContinue() override;
};
