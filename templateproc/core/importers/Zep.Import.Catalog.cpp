/*
 * Turns the media of the session's provider into XML elements. LoadText chooses a visitor; Build
 * then creates the root and sends each medium through that visitor, which appends its elements
 * below the root it reads from the TInventory. LoadText therefore has to come before Build, which
 * needs the visitor as soon as there is a provider.
 */
#include "templateproc/core/importers/Zep.Import.Catalog.h"

#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Store.h"

#include <libxml/tree.h>

namespace {

xmlNode *AddElement(xmlNode *parent, const char *name)
{
    xmlNode *element = xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr);
    xmlAddChild(parent, element);
    return element;
}

void SetAttr(xmlNode *element, const char *name, const QString &value)
{
    // xmlSetProp copies the value, so the temporary UTF-8 buffer needs to last just for this call.
    xmlSetProp(element, BAD_CAST name, BAD_CAST value.toUtf8().constData());
}

} // namespace

TInventory::TInventory(TStore &store) : TImport(store)
{}

TInventory::~TInventory() = default;

void TInventory::LoadText(const QString &text)
{
    if (text.compare(QLatin1String("unresolved"), Qt::CaseInsensitive) == 0)
        FVisitor = std::make_unique<TLinkListVisitor>(*this);
    else
        FVisitor = std::make_unique<TInventoryVisitor>(*this);
}

xmlNode *TInventory::Build(const QString &name)
{
    // Set before the loop, because the visitors attach their elements to Root().
    FRoot = TImport::Build(name);
    TSession &session = FStore.ZelSession();
    if (session.HasProvider()) {
        TProvider &provider = *session.Provider();
        // Held to the end of the block, so that the media are also visited under the lock.
        TProviderLock lock(provider);
        for (const std::unique_ptr<TMedium> &medium : provider.GetMediaList())
            medium->Accept(*FVisitor);
    }
    return FRoot;
}

void TInventoryVisitor::AddItem(TMedium &medium, const char *type)
{
    FItem = AddElement(FInventory.Root(), "item");
    SetAttr(FItem, "name", medium.Name());
    SetAttr(FItem, "type", QLatin1String(type));
    SetAttr(FItem, "defs", QString::number(medium.DefCount()));
    SetAttr(FItem, "refs", QString::number(medium.RefCount()));
    SetAttr(FItem, "size", QString::number(medium.Size()));
    SetAttr(FItem, "stored", medium.Stored());
}

void TInventoryVisitor::Visit(TLinkMedium &medium)
{
    AddItem(medium, "link");
}

void TInventoryVisitor::Visit(TBinMedium &medium)
{
    AddItem(medium, "bin");
}

void TInventoryVisitor::Visit(TTxtMedium &medium)
{
    AddItem(medium, "txt");
}

void TInventoryVisitor::Visit(THtmlMedium &medium)
{
    AddItem(medium, "html");
}

void TInventoryVisitor::Visit(TMhtMedium &medium)
{
    AddItem(medium, "mht");
}

void TInventoryVisitor::Visit(TFileMedium &medium)
{
    AddItem(medium, "file");
    // FItem still points to the element AddItem has just made.
    SetAttr(FItem, "path", medium.FileName());
}

void TLinkListVisitor::Visit(TLinkMedium &medium)
{
    FItem = AddElement(FInventory.Root(), "item");
    SetAttr(FItem, "name", medium.Name());
    SetAttr(FItem, "refs", QString::number(medium.RefCount()));
    // The chain starts with the medium itself: with two more links behind it, the item gets three
    // children.
    for (const TLinkMedium *link = &medium; link; link = link->Link()) {
        xmlNode *place = AddElement(FItem, "item");
        SetAttr(place, "path", link->Path());
        SetAttr(place, "count", QString::number(link->Count()));
    }
}
