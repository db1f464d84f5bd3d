/*
 * Holds one link factory for the whole process in a function-local static; CreateLink makes links
 * through it and throws while the held factory is empty.
 */
#include "templateproc/core/importers/OneNote.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

namespace OneNote {

namespace {

TLinkFactory &Factory()
{
    static TLinkFactory factory;
    return factory;
}

} // namespace

void SetLinkFactory(TLinkFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<TOneNote> CreateLink()
{
    if (!Factory())
        throw EZelError(QCoreApplication::translate("OneNote", "Klasse nicht registriert"));
    return Factory()();
}

} // namespace OneNote
