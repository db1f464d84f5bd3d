/*
 * Writes the list of the provider's media as attributes of XML items. Refresh appends one item per
 * medium and hands it to a visitor; the medium's Accept leads to the Visit overload for its kind,
 * which passes the type name to Fill.
 */
#include "templateproc/core/session/Zep.Report.Catalog.h"

#include "templateproc/core/media/Zep.Provider.h"

namespace ZepReport {

// EnsureRoot can be called in the initializer list because the base class is constructed before
// FRoot.
TCatalog::TCatalog(ILogOwner &session)
    : TSiteLog(session, QStringLiteral("CATALOG")),
      FRoot(EnsureRoot("catalog", QStringLiteral("zep.catalog")))
{}

TLogStore &TCatalog::Store()
{
    return ZelSession().CatalogStore();
}

void TCatalog::Refresh()
{
    // FSite doubles as the mark that the catalog is written: while it is set, further calls add no
    // second set of items. It is set before the provider is looked for, so a first pass without a
    // provider counts too.
    if (FSite)
        return;
    FSite = FRoot;
    TSiteLog::Refresh();
    if (!ZelSession().HasProvider())
        return;
    TProvider &provider = *ZelSession().Provider();
    // Held until the method returns, so it covers the whole walk through the media list.
    TProviderLock lock(provider);
    for (const std::unique_ptr<TMedium> &medium : provider.GetMediaList()) {
        TCatalogVisitor visitor(*this, AppendElement(FRoot, "item"));
        medium->Accept(visitor);
    }
}

void TCatalogVisitor::Fill(TMedium &medium, const QString &type)
{
    const QString empty;
    FLog.SetAttribute(FItem, QStringLiteral("name"), empty, medium.Name());
    FLog.SetAttribute(FItem, QStringLiteral("type"), empty, type);
    SetNumber(QStringLiteral("defs"), medium.DefCount());
    SetNumber(QStringLiteral("refs"), medium.RefCount());
    SetNumber(QStringLiteral("size"), medium.Size());
    FLog.SetAttribute(FItem, QStringLiteral("stored"), empty, medium.Stored());
    SetNumber(QStringLiteral("access"), medium.Access());
}

void TCatalogVisitor::SetNumber(const QString &name, qint64 value)
{
    if (value != 0)
        FLog.SetAttribute(FItem, name, QString(), QString::number(value));
}

void TCatalogVisitor::Visit(TLinkMedium &medium)
{
    Fill(medium, QStringLiteral("link"));
}

void TCatalogVisitor::Visit(TBinMedium &medium)
{
    Fill(medium, QStringLiteral("bin"));
}

void TCatalogVisitor::Visit(TTxtMedium &medium)
{
    Fill(medium, QStringLiteral("txt"));
}

void TCatalogVisitor::Visit(THtmlMedium &medium)
{
    Fill(medium, QStringLiteral("html"));
}

void TCatalogVisitor::Visit(TMhtMedium &medium)
{
    Fill(medium, QStringLiteral("mht"));
}

void TCatalogVisitor::Visit(TFileMedium &medium)
{
    Fill(medium, QStringLiteral("file"));
    FLog.SetAttribute(FItem, QStringLiteral("path"), QString(), medium.FileName());
}

} // namespace ZepReport
