/*
 * Hands a copy of the selection, taken once before the first call, to a handler in either
 * direction.
 */
#include "uicore/mvc/MVC.TreeAdapter.h"

void TTreeAdapter::HandleSelections(const THandleNode &handler, bool backward)
{
    const auto nodes = GetSelections();
    if (backward)
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
            handler(*node);
    else
        for (TNode *node : nodes)
            handler(node);
}
