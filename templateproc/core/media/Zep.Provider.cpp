/*
 * Keeps media in one vector sorted by CompareMediaNames, so a lookup by name is a binary search
 * while a lookup by address scans the list. AddVar decides what happens when a name is already
 * taken; Add and Import both go through it. LowerBound and Position take no lock themselves and
 * rely on the calling method to hold it. The mutex has to be recursive, because Import and Serve
 * call other locking methods while they hold it.
 */
#include "templateproc/core/media/Zep.Provider.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

#include <algorithm>

int CompareMediaNames(const QString &left, const QString &right)
{
    // Folding goes to upper case, which also fixes the place of the characters between Z and a:
    // "ab" sorts before "a_" because B is 0x42 and the underscore 0x5F. Letters such as ä and Ä
    // stay different.
    const auto fold = [](QChar c) {
        const char16_t code = c.unicode();
        return code >= u'a' && code <= u'z' ? char16_t(code - u'a' + u'A') : code;
    };
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = fold(left[i]);
        const char16_t b = fold(right[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With an equal common part the shorter name comes first, so "Logo" precedes "Logo2".
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

// Gives the place where the name is or would have to be inserted. The entry found may carry
// another name, so callers compare it again.
TProvider::TMediaList::iterator TProvider::LowerBound(const QString &name)
{
    return std::lower_bound(FMediaList.begin(), FMediaList.end(), name,
                            [](const std::unique_ptr<TMedium> &medium, const QString &key) {
                                return CompareMediaNames(medium->Name(), key) < 0;
                            });
}

TProvider::TMediaList::iterator TProvider::Position(const TMedium *medium)
{
    return std::find_if(FMediaList.begin(), FMediaList.end(),
                        [medium](const std::unique_ptr<TMedium> &entry) { return entry.get() == medium; });
}

int TProvider::Count()
{
    std::lock_guard lock(FMutex);
    return int(FMediaList.size());
}

int TProvider::HtmlCount()
{
    std::lock_guard lock(FMutex);
    return int(std::count_if(FMediaList.begin(), FMediaList.end(),
                             [](const std::unique_ptr<TMedium> &medium) { return medium->IsHtml(); }));
}

void TProvider::Clear()
{
    std::lock_guard lock(FMutex);
    FMediaList.clear();
}

TMedium *TProvider::Find(const QString &name)
{
    std::lock_guard lock(FMutex);
    const auto at = LowerBound(name);
    return at != FMediaList.end() && CompareMediaNames((*at)->Name(), name) == 0 ? at->get() : nullptr;
}

// The medium must not be null, as its name is read at once.
bool TProvider::AddVar(std::unique_ptr<TMedium> medium, TMedium *&held)
{
    std::lock_guard lock(FMutex);
    const auto at = LowerBound(medium->Name());
    // Taken before any move empties medium; it stays the answer in the branches where the new
    // medium is kept.
    held = medium.get();
    if (at == FMediaList.end() || CompareMediaNames((*at)->Name(), medium->Name()) != 0) {
        FMediaList.insert(at, std::move(medium));
        return true;
    }
    TMedium &registered = **at;
    switch (medium->IsLink(registered)) {
    case lrNew:
    case lrSame:
        held = &registered;
        return false;
    // The assignment frees the registered medium, so earlier pointers to it end here.
    case lrOld:
        *at = std::move(medium);
        return true;
    case lrBoth:
        // The registered reference's chain owns the new one now.
        medium.release();
        return true;
    case lrNone:
        break;
    }
    // An error medium on either side skips the comparison below, so differing contents do not
    // raise.
    if (medium->IsError() || registered.IsError()) {
        *at = std::move(medium);
        return true;
    }
    // Set ahead of the check, so held names the registered medium even when the exception leaves.
    held = &registered;
    if (!registered.IsEqual(*medium))
        throw EZelError(QCoreApplication::translate("Zep.Provider",
                                                    "Der Name \"%1\" wurde für ein Medium schon verwendet")
                            .arg(registered.Name()));
    registered.SetStored(*medium);
    return false;
}

bool TProvider::Add(std::unique_ptr<TMedium> medium)
{
    TMedium *held = nullptr;
    return AddVar(std::move(medium), held);
}

bool TProvider::Delete(const QString &name)
{
    std::lock_guard lock(FMutex);
    const auto at = LowerBound(name);
    if (at == FMediaList.end() || CompareMediaNames((*at)->Name(), name) != 0)
        return false;
    FMediaList.erase(at);
    return true;
}

bool TProvider::Remove(const TMedium *medium)
{
    if (!medium)
        return true;
    // The medium is freed only after Unload has released its own lock.
    return Unload(medium) != nullptr;
}

std::unique_ptr<TMedium> TProvider::Unload(const TMedium *medium)
{
    std::lock_guard lock(FMutex);
    const auto at = Position(medium);
    if (at == FMediaList.end())
        return nullptr;
    // Ownership is moved out first; erasing the entry directly would free the medium.
    std::unique_ptr<TMedium> taken = std::move(*at);
    FMediaList.erase(at);
    return taken;
}

void TProvider::Import(TProvider &other)
{
    if (&other == this)
        return;
    // Both locks are taken together without deadlock, even if two providers import from each other
    // at once.
    std::scoped_lock lock(FMutex, other.FMutex);
    TMediaList taken = std::move(other.FMediaList);
    other.FMediaList.clear();
    std::exception_ptr first;
    for (std::unique_ptr<TMedium> &medium : taken) {
        try {
            Add(std::move(medium));
        } catch (const EZelError &) {
            // Only EZelError lets the loop go on; another exception ends it and frees the media
            // still in taken.
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

std::unique_ptr<QIODevice> TProvider::Serve(const QString &name)
{
    // Held from the search until the stream is made, so no other thread can delete the medium in
    // between.
    std::lock_guard lock(FMutex);
    TMedium *medium = Find(name);
    return medium ? medium->ServeStream() : nullptr;
}
