/*
 * Records the errors of a run as XML items and keeps their count. Enter and AddProvError both get
 * their item from AddItem, which calls Reset first, so root and site exist before anything is
 * appended. FSite and FItem point into the document's tree and are valid only until Clear.
 */
#include "templateproc/core/session/Zep.Report.ErrorLog.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <libxml/tree.h>

namespace ZepReport {

TErrorLog::TErrorLog(ILogOwner &session) : TSiteLog(session, QStringLiteral("ERROR"))
{}

TLogStore &TErrorLog::Store()
{
    return ZelSession().ErrorStore();
}

void TErrorLog::Reset()
{
    TSiteLog::Reset();
    if (!FSite)
        FSite = AppendElement(EnsureRoot("error", QStringLiteral("zep.error")), "site");
}

void TErrorLog::Refresh()
{
    TSiteLog::Refresh();
    SetAttribute(FDoc->DocumentElement(), QStringLiteral("count"), QString(), QString::number(FCount));
}

void TErrorLog::Include(const TXMLDOMDocument &other)
{
    // toInt gives 0 for a missing or unreadable count, so such a log is left out like one without
    // errors.
    const int count = GetAttribute(other.DocumentElement(), QStringLiteral("count"), QString()).toInt();
    if (count <= 0)
        return;
    TSiteLog::Include(other);
    FCount += count;
}

void TErrorLog::Clear()
{
    if (xmlNode *root = FDoc->DocumentElement()) {
        // xmlFreeNode does not detach a node, so it is unlinked first; otherwise the document
        // would keep a pointer to freed memory.
        xmlUnlinkNode(root);
        xmlFreeNode(root);
    }
    FFatalError = false;
    FCount = 0;
    // Both pointed into the freed tree. The null FSite makes the next Reset build a new root and
    // site.
    FSite = nullptr;
    FItem = nullptr;
}

xmlNode *TErrorLog::AddItem()
{
    Reset();
    FItem = AppendElement(FSite, "item");
    return FItem;
}

void TErrorLog::AddEntry(xmlNode *item, const QString &line)
{
    xmlNodeAddContent(AppendElement(item, "entry"), BAD_CAST line.toUtf8().constData());
}

void TErrorLog::Enter(const std::exception &error, const TContext *context)
{
    // An abort is dropped as long as the log has no site; once there is one, it is entered like
    // other errors.
    if (!FSite && dynamic_cast<const EZelAbort *>(&error))
        return;
    xmlNode *item = AddItem();
    if (context) {
        if (context->Rule)
            SetAttribute(item, QStringLiteral("rule"), QString(), context->Rule->GetRuleName());
        if (context->HtmlNode)
            SetAttribute(item, QStringLiteral("path"), QString(), GetNodePath(context->HtmlNode));
    } else {
        FFatalError = true;
    }
    SetAttribute(item, QStringLiteral("value"), QString(), ExceptionMessage(error));
    if (const auto *zelError = dynamic_cast<const EZelError *>(&error))
        for (const QString &line : zelError->Details())
            if (!line.trimmed().isEmpty())
                AddEntry(item, line);
    // A summary gets an item but no count: two errors and their summary make three items and a
    // count of 2.
    if (!dynamic_cast<const ETotalErr *>(&error))
        ++FCount;
}

void TErrorLog::AddProvError(const QString &error, const QStringList &details)
{
    xmlNode *item = AddItem();
    SetAttribute(item, QStringLiteral("value"), QString(), error);
    for (const QString &line : details)
        AddEntry(item, line);
    // Counted but never fatal, although there is no context; blank detail lines are kept here.
    ++FCount;
}

} // namespace ZepReport
