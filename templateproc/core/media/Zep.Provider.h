#pragma once

#include "templateproc/core/media/Zep.Media.h"

#include <QIODevice>

#include <memory>
#include <mutex>
#include <vector>

// The media of a session, one per name (names compared without case for the letters A to Z), kept in
// name order. A name is defined once and may be referred to many times: the provider counts definitions
// and references and joins a reference made before the definition with it (and the other way round).
//
// Threads: the run's thread registers and removes media; the local HTTP server's threads serve them.
// Every operation takes the provider's lock itself, so no caller can change the list while a server
// thread searches it; a caller that walks the list or keeps a found medium across calls holds the lock
// with TProviderLock. The session shares the provider with child sessions through std::shared_ptr.
class TProvider
{
public:
    using TMediaList = std::vector<std::unique_ptr<TMedium>>;

    TProvider() = default;
    TProvider(const TProvider &) = delete;
    TProvider &operator=(const TProvider &) = delete;

    void Acquire() { FMutex.lock(); }
    void Release() { FMutex.unlock(); }
    // The list in name order, for walking under the lock.
    const TMediaList &GetMediaList() const { return FMediaList; }
    int Count();
    int HtmlCount();
    void Clear();
    // The medium of the name, or nullptr; valid while the lock is held or on the run's thread.
    TMedium *Find(const QString &name);

    // Registers the medium and answers the medium that stands for its name afterwards (held): the new
    // one, or the registered one that took it over. False when the registered one stays. Two different
    // definitions of one name raise EZelError "Der Name "%s" wurde für ein Medium schon verwendet" and
    // keep the first; a medium of an error run always replaces a registered definition.
    bool AddVar(std::unique_ptr<TMedium> medium, TMedium *&held);
    bool Add(std::unique_ptr<TMedium> medium);
    // Frees the medium of the name; false when there is none.
    bool Delete(const QString &name);
    // Frees that very medium; true when it was registered or is nullptr.
    bool Remove(const TMedium *medium);
    // Takes that very medium out of the list and hands it to the caller; nullptr when it is not listed.
    std::unique_ptr<TMedium> Unload(const TMedium *medium);
    // Moves all media of the other provider here, each registered as by Add, under both locks. When
    // registering raises, the other media are still taken over and the first error is raised afterwards.
    void Import(TProvider &other);

    // For the HTTP server: a reader of the content of the named medium of its own, or nullptr when the
    // name is not registered. The reader stays valid whatever happens to the medium afterwards.
    std::unique_ptr<QIODevice> Serve(const QString &name);

private:
    TMediaList::iterator LowerBound(const QString &name);
    TMediaList::iterator Position(const TMedium *medium);

    TMediaList FMediaList;
    std::recursive_mutex FMutex;
};

// Holds a provider's lock while it lives.
class TProviderLock
{
public:
    explicit TProviderLock(TProvider &provider) : FProvider(provider) { FProvider.Acquire(); }
    ~TProviderLock() { FProvider.Release(); }
    TProviderLock(const TProviderLock &) = delete;
    TProviderLock &operator=(const TProviderLock &) = delete;

private:
    TProvider &FProvider;
};

// Names compared as the provider orders them: the letters A to Z without case, other characters by code.
int CompareMediaNames(const QString &left, const QString &right);
