#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Global.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TNode;
class TNodes;

// The kinds of node a tree holds and which kinds lie below which. A tree of node types is built once
// (by an agent's DefineTree) and describes every tree of nodes loaded from it: the root type owns the
// type tree, each type owns its child types. Types are read-only after construction.

// Whether inactive records of a type are shown: by the tree's "show inactive" switch (ciEver), only when
// a selection path leads to them (ciSelectOnly), or never.
MORV_ENUM(TCanInactive, ciEver, ciSelectOnly, ciNever);
// From which menu mode on the operations of a hidden skip node's type are offered.
MORV_ENUM(TShowMenu, smNever, smTree, smExtend, smEver);
MORV_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);

// Colours and font of nodes; whoever defines the tree owns them, and they outlive it.
struct TItemColors
{
    QColor Default;
    QColor Selected;
    QColor Back;
    QColor SelBack;
};

struct TItemFont
{
    QString Name;
    QColor Color;
    int Size = 0;
    TEnumSetOf<TFontStyle> Style;
};

// Orders two nodes of one type whose type order, order and sub-order agree; < 0, 0, > 0.
using TNodeCompare = std::function<int(const TNode &left, const TNode &right)>;

struct TNodeTypeParam
{
    // Id of the record kind, used in selection paths and by the agent.
    int TypeID = 0;
    QString Caption;
    QString CaptPlu;
    TGender Gender = genNEU;
    QString Key;
    QString Hint;
    const TItemColors *Colors = nullptr;
    const TItemFont *Font = nullptr;
    int ImageIndex = -1;
    QString ImageName;
    // The type is left out of the tree.
    bool Deleted = false;
};

struct TNodeParam
{
    // A node with at least one and at most this many children loads its children's children too.
    int AutoExp = 0;
    bool CanSort = false;
    bool CanMove = false;
    bool CanCopy = false;
    bool CanDublic = false;
    bool CanReset = false;
    bool CanRename = false;
    bool CanActive = false;
    TCanInactive CanInact = ciEver;
    bool CanSkip = false;
    bool Mandatory = false;
    TShowMenu ShowSkipMenu = smNever;
    bool ShowPlural = false;
    bool DelQuery = false;
    TNodeCompare Comparer;
};

struct TNodeParams
{
    TNodeTypeParam TypeParam;
    TNodeParam NodeParam;
};

struct TCatParam
{
    int TypeID = 0;
    const TItemColors *Colors = nullptr;
    const TItemFont *Font = nullptr;
    int ImageIndex = -1;
    QString ImageName;
    int AutoExp = 0;
    bool ShowPlural = true;
    bool HideEmpty = false;
    // A category with at most this many children has no item; its children show under its parent.
    int SkipLevel = 0;
    bool DelQuery = false;
    // The category is replaced by its child type in the parent's list.
    bool Disabled = false;
    bool Deleted = false;
};

struct TContParam
{
    int TypeID = 0;
    QString Caption;
    QString CaptPlu;
    TGender Gender = genNEU;
    const TItemColors *Colors = nullptr;
    const TItemFont *Font = nullptr;
    int ImageIndex = -1;
    QString ImageName;
    QString Key;
    QString Hint;
    bool ShowPlural = false;
    bool HideEmpty = false;
    bool DelQuery = false;
    bool Deleted = false;
};

struct TRootParam
{
    int TypeID = 0;
    QString Caption;
    TGender Gender = genNEU;
    QString Key;
    QString Hint;
    const TItemColors *Colors = nullptr;
    const TItemFont *Font = nullptr;
    int ImageIndex = -1;
    QString ImageName;
    bool CanSkip = false;
    TShowMenu ShowSkipMenu = smNever;
};

class TNodeType;
using TNodeTypes = std::vector<std::unique_ptr<TNodeType>>;

// A record kind of the tree (a data type, whose nodes stand for records).
class TNodeType
{
public:
    TNodeType(const QString &name, const TNodeParams &params, std::unique_ptr<TNodeType> child = nullptr);
    TNodeType(const QString &name, const TNodeParams &params, TNodeTypes children);
    TNodeType(const TNodeType &) = delete;
    TNodeType &operator=(const TNodeType &) = delete;
    virtual ~TNodeType();

    virtual bool Accepts(int typeID) const;
    // A node of the class that fits this type; not yet in any child list.
    virtual std::unique_ptr<TNode> CreateNode(TNodes &nodes, TNode *parent);

    const QString &Name() const { return FName; }
    int TypeID() const { return FParams.TypeParam.TypeID; }
    bool IsVoid() const { return FIsVoid; }
    TNodeType *Parent() const { return FParent; }
    // Position among the parent type's child types.
    int Index() const { return FIndex; }
    // Position in a pre-order walk of the whole type tree; orders siblings of different types.
    int Order() const { return FOrder; }
    const TNodeTypes &ChildTypes() const { return FChildTypes; }
    const QString &Caption() const { return FParams.TypeParam.Caption; }
    const QString &CaptionPlural() const { return FParams.TypeParam.CaptPlu; }
    TGender Gender() const { return FParams.TypeParam.Gender; }
    const QString &Key() const { return FParams.TypeParam.Key; }
    const QString &Hint() const { return FParams.TypeParam.Hint; }
    const TItemColors *Colors() const { return FParams.TypeParam.Colors; }
    const TItemFont *Font() const { return FParams.TypeParam.Font; }
    int ImageIndex() const { return FParams.TypeParam.ImageIndex; }
    // The type's image name, its Name when it has none.
    QString ImageName() const;
    int AutoExp() const { return FParams.NodeParam.AutoExp; }
    bool CanSort() const { return FParams.NodeParam.CanSort; }
    bool CanMove() const { return FParams.NodeParam.CanMove; }
    bool CanCopy() const { return FParams.NodeParam.CanCopy; }
    bool CanDublic() const { return FParams.NodeParam.CanDublic; }
    bool CanReset() const { return FParams.NodeParam.CanReset; }
    bool CanRename() const { return FParams.NodeParam.CanRename; }
    bool CanActive() const { return FParams.NodeParam.CanActive; }
    TCanInactive CanShowInactive() const { return FParams.NodeParam.CanInact; }
    bool Mandatory() const { return FParams.NodeParam.Mandatory; }
    TShowMenu ShowSkipMenu() const { return FParams.NodeParam.ShowSkipMenu; }
    bool ShowPlural() const { return FParams.NodeParam.ShowPlural; }
    bool HideEmpty() const { return FHideEmpty; }
    int SkipLevel() const { return FSkipLevel; }
    const TNodeCompare &Comparer() const { return FParams.NodeParam.Comparer; }
    bool DelQuery() const { return FParams.NodeParam.DelQuery; }
    void SetDelQuery(bool value) { FParams.NodeParam.DelQuery = value; }

    bool HasChild() const { return !FChildTypes.empty(); }
    bool HasSingleChild() const { return FChildTypes.size() == 1; }
    // This type is value's parent type.
    bool IsChild(const TNodeType *value) const { return value && value->FParent == this; }
    // Value's parent type is void and its parent is this type.
    bool IsVoidChild(const TNodeType *value) const;
    // A single record of this type may stand in for its parent and then has no item of its own.
    bool CanSkip() const;
    // Whether a node of this type may have no item, depending on its children.
    bool MayHide() const;
    QString Title(bool plural) const { return plural ? CaptionPlural() : Caption(); }

protected:
    // Takes the child types without parameters; the subclass fills them.
    TNodeType(const QString &name, TNodeTypes children);

    TNodeParams FParams;
    bool FIsVoid = false;
    bool FHideEmpty = false;
    int FSkipLevel = 0;
    bool FDisabled = false;

private:
    void TakeChildren(TNodeTypes children);

    QString FName;
    int FIndex = 0;
    int FOrder = 0;
    TNodeType *FParent = nullptr;
    TNodeTypes FChildTypes;

    friend class TCategory;
    friend class TRootType;
};

// Groups the nodes of its one child type under one node, captioned by default with the plural caption.
class TCategory : public TNodeType
{
public:
    TCategory(const QString &name, const TCatParam &params, std::unique_ptr<TNodeType> child);
    std::unique_ptr<TNode> CreateNode(TNodes &nodes, TNode *parent) override;
};

// Several child types under one node.
class TContext : public TNodeType
{
public:
    TContext(const QString &name, const TContParam &params, TNodeTypes children);
    bool Accepts(int typeID) const override;
    std::unique_ptr<TNode> CreateNode(TNodes &nodes, TNode *parent) override;

protected:
    explicit TContext(const QString &name, TNodeTypes children);
};

// The type of the root; numbers the type order of the whole type tree.
class TRootType : public TContext
{
public:
    TRootType(const QString &name, const TRootParam &params, std::unique_ptr<TNodeType> child);
    TRootType(const QString &name, const TRootParam &params, TNodeTypes children);
    std::unique_ptr<TNode> CreateNode(TNodes &nodes, TNode *parent) override;

private:
    void TakeParams(const TRootParam &params);
};

// Builds a list of child types from single types.
template <class... T>
TNodeTypes MakeNodeTypes(std::unique_ptr<T>... types)
{
    TNodeTypes result;
    (result.push_back(std::move(types)), ...);
    return result;
}
