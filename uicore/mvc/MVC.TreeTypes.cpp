/*
 * Builds a tree of node types from the leaves up and creates the node that fits each type. Each
 * constructor hands its child list to TakeChildren, which filters it and sets the parent links,
 * and then fills in its own parameters, so a parent reads the final Deleted and Disabled settings
 * of its children. The root type is built last and numbers the whole tree. CreateNode, CanSkip and
 * MayHide then answer from the parameters and the completed links.
 */
#include "uicore/mvc/MVC.TreeTypes.h"

#include "uicore/mvc/MVC.TreeNodes.h"

// Without a child the list holds one null entry, which TakeChildren drops, so the type becomes a
// leaf.
TNodeType::TNodeType(const QString &name, const TNodeParams &params, std::unique_ptr<TNodeType> child)
    : TNodeType(name, params, MakeNodeTypes(std::move(child)))
{}

TNodeType::TNodeType(const QString &name, const TNodeParams &params, TNodeTypes children)
    : TNodeType(name, std::move(children))
{
    FParams = params;
}

TNodeType::TNodeType(const QString &name, TNodeTypes children) : FName(name)
{
    TakeChildren(std::move(children));
}

TNodeType::~TNodeType() = default;

void TNodeType::TakeChildren(TNodeTypes children)
{
    for (auto &child : children) {
        // A deleted type stays behind in the local list and is destroyed with it, along with its
        // whole subtree.
        if (!child || child->FParams.TypeParam.Deleted)
            continue;
        // A disabled type hands its children over in its own place: A, a disabled C with child X,
        // and B become A, X, B. These need no second check, since C's own constructor already
        // filtered them.
        if (child->FDisabled) {
            for (auto &grandChild : child->FChildTypes)
                FChildTypes.push_back(std::move(grandChild));
            continue;
        }
        FChildTypes.push_back(std::move(child));
    }
    // Has to wait until the list is complete: indexes count only the types kept, and children
    // lifted out of a disabled type still point to it as their parent.
    for (int i = 0; i < int(FChildTypes.size()); ++i) {
        FChildTypes[i]->FParent = this;
        FChildTypes[i]->FIndex = i;
    }
}

bool TNodeType::Accepts(int typeID) const
{
    return typeID == TypeID();
}

std::unique_ptr<TNode> TNodeType::CreateNode(TNodes &nodes, TNode *parent)
{
    if (CanSkip())
        return std::make_unique<TSkipNode>(this, parent, nodes);
    return std::make_unique<TNode>(this, parent, nodes);
}

QString TNodeType::ImageName() const
{
    return FParams.TypeParam.ImageName.isEmpty() ? FName : FParams.TypeParam.ImageName;
}

bool TNodeType::IsVoidChild(const TNodeType *value) const
{
    return value && value->FParent && value->FParent->FIsVoid && value->FParent->FParent == this;
}

bool TNodeType::CanSkip() const
{
    // Siblings are counted after filtering, so of two types given to a parent, one of them
    // deleted, the other can still be skipped. A type without a parent passes this test too, which
    // lets a root qualify.
    return FParams.NodeParam.CanSkip && HasChild() && (!FParent || FParent->HasSingleChild());
}

bool TNodeType::MayHide() const
{
    return CanSkip() || (FIsVoid && HasChild() && (FHideEmpty || FSkipLevel > 0));
}

TCategory::TCategory(const QString &name, const TCatParam &params, std::unique_ptr<TNodeType> child)
    : TNodeType(name, MakeNodeTypes(std::move(child)))
{
    // The category reads like its child type: caption, key and hint come from there.
    if (HasChild())
        FParams.TypeParam = ChildTypes().front()->FParams.TypeParam;
    // Has to follow the copy above, which also brought in the child's id, colours, font and image.
    FParams.TypeParam.TypeID = params.TypeID;
    FParams.TypeParam.Colors = params.Colors;
    FParams.TypeParam.Font = params.Font;
    FParams.TypeParam.ImageIndex = params.ImageIndex;
    FParams.TypeParam.ImageName = params.ImageName;
    FParams.TypeParam.Deleted = params.Deleted;
    FParams.NodeParam.AutoExp = params.AutoExp;
    FParams.NodeParam.DelQuery = params.DelQuery;
    FParams.NodeParam.ShowPlural = params.ShowPlural;
    if (HasChild())
        FParams.NodeParam.Mandatory = ChildTypes().front()->FParams.NodeParam.Mandatory;
    FHideEmpty = params.HideEmpty;
    FSkipLevel = params.SkipLevel;
    FDisabled = params.Disabled;
    FIsVoid = true;
}

std::unique_ptr<TNode> TCategory::CreateNode(TNodes &nodes, TNode *parent)
{
    return std::make_unique<TCatNode>(this, parent, nodes);
}

TContext::TContext(const QString &name, TNodeTypes children) : TNodeType(name, std::move(children))
{
    FIsVoid = true;
}

TContext::TContext(const QString &name, const TContParam &params, TNodeTypes children)
    : TContext(name, std::move(children))
{
    auto &type = FParams.TypeParam;
    type.TypeID = params.TypeID;
    type.Key = params.Key;
    type.Caption = params.Caption;
    type.CaptPlu = params.CaptPlu;
    type.Gender = params.Gender;
    type.Colors = params.Colors;
    type.Font = params.Font;
    type.ImageIndex = params.ImageIndex;
    type.ImageName = params.ImageName;
    type.Hint = params.Hint;
    type.Deleted = params.Deleted;
    FParams.NodeParam.DelQuery = params.DelQuery;
    FParams.NodeParam.ShowPlural = params.ShowPlural;
    FHideEmpty = params.HideEmpty;
}

bool TContext::Accepts(int typeID) const
{
    // A context answers for its child types and not for its own id. Nested contexts pass the
    // question on, and one without child types accepts nothing.
    for (const auto &child : ChildTypes())
        if (child->Accepts(typeID))
            return true;
    return false;
}

std::unique_ptr<TNode> TContext::CreateNode(TNodes &nodes, TNode *parent)
{
    return std::make_unique<TContNode>(this, parent, nodes);
}

TRootType::TRootType(const QString &name, const TRootParam &params, std::unique_ptr<TNodeType> child)
    : TRootType(name, params, MakeNodeTypes(std::move(child)))
{}

TRootType::TRootType(const QString &name, const TRootParam &params, TNodeTypes children)
    : TContext(name, std::move(children))
{
    TakeParams(params);
    // Numbers parents before their children: a root with types A (child A1) and B gives root 0, A
    // 1, A1 2, B 3. Dropped and disabled types are already gone, so the numbers have no gaps.
    int counter = 0;
    const std::function<void(TNodeType &)> number = [&](TNodeType &type) {
        type.FOrder = counter++;
        for (auto &child : type.FChildTypes)
            number(*child);
    };
    number(*this);
}

void TRootType::TakeParams(const TRootParam &params)
{
    auto &type = FParams.TypeParam;
    type.TypeID = params.TypeID;
    type.Caption = params.Caption;
    // TRootParam has no plural, so its one caption serves for both.
    type.CaptPlu = params.Caption;
    type.Gender = params.Gender;
    type.Key = params.Key;
    type.Hint = params.Hint;
    type.Colors = params.Colors;
    type.Font = params.Font;
    type.ImageIndex = params.ImageIndex;
    type.ImageName = params.ImageName;
    FParams.NodeParam.CanSkip = params.CanSkip;
    FParams.NodeParam.ShowSkipMenu = params.ShowSkipMenu;
}

std::unique_ptr<TNode> TRootType::CreateNode(TNodes &nodes, TNode *)
{
    return std::make_unique<TRootNode>(this, nodes);
}
