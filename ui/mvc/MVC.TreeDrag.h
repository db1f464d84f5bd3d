#pragma once

class TNode;
class TTreeViewAdapter;

// Drag and drop of nodes: whether a drop onto a node is accepted, and moving or copying the dragged
// nodes' records to the drop target's place or parent. A source adapter of nullptr means the dragged
// object comes from outside any tree. Main thread only.
class TNodeDrag
{
public:
    // Every dragged node must pass, with one drag type for all.
    static bool AcceptDrag(TNode &target, TTreeViewAdapter *source);
    static void DragDrop(TNode &target, TTreeViewAdapter *source);
    // Moves node's subtree under target, before sibling or at the end.
    static void MoveTo(TNode &node, TNode &target, TNode *sibling);

private:
    static bool CheckDrop(TNode &source, TNode &target);
    static void Move(TNode &source, TNode &target);
    static void Copy(TNode &source, TNode &target, bool single);
};
