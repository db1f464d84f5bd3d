#pragma once

#include <QString>

#include <memory>

// A named lock between processes of the user's session: a file "<name>.lock" in the user's runtime
// folder, held with flock for as long as the object lives. The kernel releases it when the process
// ends in whatever way, so a crashed instance leaves its name free again. Only tested for, never
// waited on.
class TInstanceLock
{
public:
    enum TResult
    {
        ilTaken,  // this process holds the lock now
        ilExists, // another process (or another lock of this one) holds it
        ilFailed, // no lock file could be made
    };

    // Tries to take the lock of name; the lock is handed out only with ilTaken. The name is made
    // safe for a file name, so it can never point outside the runtime folder.
    static std::unique_ptr<TInstanceLock> Take(const QString &name, TResult &result);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    const QString &Name() const { return FName; }
    // The lock file of a name.
    static QString FileOf(const QString &name);

private:
    TInstanceLock(QString name, int descriptor) : FName(std::move(name)), FDescriptor(descriptor) {}

    QString FName;
    int FDescriptor;
};
