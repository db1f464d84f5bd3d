/*
 * Reads the viewer settings of the current user from the registry, with both values chained under
 * one node so that a single read fetches them.
 */
#include "foundation/logging/Logging.ViewerAccess.h"

#include "foundation/registry/RegNode.h"

QString LogViewerAccessKey()
{
    return QStringLiteral("Software\\Quarnetix\\Morvellant\\Debug\\LogViewer");
}

QString LogViewerNetworkValue()
{
    return QStringLiteral("Network");
}

QString LogViewerKeyValue()
{
    return QStringLiteral("Key");
}

TLogViewerAccess ReadLogViewerAccess()
{
    // Either default, false or an empty key, is enough to keep other machines out.
    bool network = false;
    QString key;
    TRegNode node(HKEY_CURRENT_USER, LogViewerAccessKey(), TRegFlags(),
                  std::make_unique<TRegItem<bool>>(
                      LogViewerNetworkValue(), network, false, TRegFlags(),
                      std::make_unique<TRegItem<QString>>(LogViewerKeyValue(), key, QString(), TRegFlags())));
    node.Read();
    return {network, key.toUtf8()};
}
