#pragma once

#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/core/store/Zep.Import.h"

#include <memory>

// "Catalog=": the media of the session's provider, one "item" element each with its name, kind,
// definition and reference counts, size and stored file. "Catalog=unresolved" lists only the references
// that no definition met, each with one "item" per place it was made from. Without a provider the
// catalog element is empty. The provider is locked while it is read.
class TInventory : public TImport
{
public:
    explicit TInventory(TStore &store);
    ~TInventory() override;
    QString ClassName() const override { return QStringLiteral("Inventory"); }
    QString GetRootName() const override { return QStringLiteral("catalog"); }
    void LoadText(const QString &text) override;
    xmlNode *Build(const QString &name) override;

    xmlNode *Root() const { return FRoot; }

private:
    std::unique_ptr<TMediaVisitor> FVisitor;
    xmlNode *FRoot = nullptr;
};

// Writes one "item" element per medium into the inventory's root.
class TInventoryVisitor : public TMediaVisitor
{
public:
    explicit TInventoryVisitor(TInventory &inventory) : FInventory(inventory) {}
    void Visit(TLinkMedium &medium) override;
    void Visit(TBinMedium &medium) override;
    void Visit(TTxtMedium &medium) override;
    void Visit(THtmlMedium &medium) override;
    void Visit(TMhtMedium &medium) override;
    void Visit(TFileMedium &medium) override;

private:
    void AddItem(TMedium &medium, const char *type);

    TInventory &FInventory;
    xmlNode *FItem = nullptr;
};

// Writes one "item" element per unresolved reference, with one child "item" per place of the chain.
class TLinkListVisitor : public TLinkVisitor
{
public:
    explicit TLinkListVisitor(TInventory &inventory) : FInventory(inventory) {}
    using TLinkVisitor::Visit;
    void Visit(TLinkMedium &medium) override;

private:
    TInventory &FInventory;
    xmlNode *FItem = nullptr;
};
