/*
 * Builds a small customer tree with its view for tests and reads it back as text. CustomerTree
 * describes the node types; Load passes it to the agent as a function, connects agent, nodes,
 * adapter and view, and then loads the tree from Records. The agent takes over nodes and adapter,
 * while the fixture keeps plain pointers to both. Load must run before the lookups, because those
 * pointers are null until then.
 */
#include "ui/tests/TreeFixture.h"

std::unique_ptr<TRootType> CustomerTree(const TTreeShape &shape)
{
    TNodeParams body;
    body.TypeParam.TypeID = idBody;
    body.TypeParam.Caption = QStringLiteral("Aufbau");
    body.TypeParam.CaptPlu = QStringLiteral("Aufbauten");
    body.TypeParam.Gender = genMAL;
    body.NodeParam.CanSort = shape.CanSort;
    body.NodeParam.CanRename = true;
    body.NodeParam.CanDublic = true;
    body.NodeParam.CanMove = true;
    body.NodeParam.CanCopy = true;
    TCatParam bodies;
    bodies.TypeID = idBodies;
    bodies.SkipLevel = shape.SkipLevel;
    TNodeParams note;
    note.TypeParam.TypeID = idNote;
    note.TypeParam.Caption = QStringLiteral("Notiz");
    note.TypeParam.CaptPlu = QStringLiteral("Notizen");
    note.TypeParam.Gender = genFEM;
    note.NodeParam.CanRename = true;
    TNodeParams customer;
    customer.TypeParam.TypeID = idCustomer;
    customer.TypeParam.Caption = QStringLiteral("Kunde");
    customer.TypeParam.CaptPlu = QStringLiteral("Kunden");
    customer.TypeParam.Gender = genMAL;
    customer.TypeParam.Hint = QStringLiteral("Kunde mit Aufbauten");
    customer.NodeParam.CanSort = shape.CanSort;
    customer.NodeParam.CanRename = true;
    customer.NodeParam.CanDublic = true;
    customer.NodeParam.CanActive = true;
    customer.NodeParam.CanMove = true;
    customer.NodeParam.CanInact = shape.CustomerInact;
    TRootParam root;
    root.TypeID = idRoot;
    root.Caption = QStringLiteral("Kunden");
    if (shape.NotesOnly) {
        auto customerType = std::make_unique<TNodeType>(
            QStringLiteral("Customer"), customer, std::make_unique<TNodeType>(QStringLiteral("Note"), note));
        return std::make_unique<TRootType>(QStringLiteral("Root"), root, std::move(customerType));
    }
    // Each constructor takes over the types below it: Root holds Customer, which holds the
    // category Bodies (with Body inside) and Note side by side.
    auto customerType = std::make_unique<TNodeType>(
        QStringLiteral("Customer"), customer,
        MakeNodeTypes(std::make_unique<TCategory>(QStringLiteral("Bodies"), bodies,
                                                  std::make_unique<TNodeType>(QStringLiteral("Body"), body)),
                      std::make_unique<TNodeType>(QStringLiteral("Note"), note)));
    return std::make_unique<TRootType>(QStringLiteral("Root"), root, std::move(customerType));
}

void TTreeFixture::Load(const TTreeShape &shape)
{
    View.setObjectName(QStringLiteral("Tree"));
    View.resize(320, 360);
    // The lambda copies shape because the agent keeps it beyond this call, when a default argument
    // would be gone.
    Agent = std::make_unique<TMemTreeAgent>(Records, [shape]() { return CustomerTree(shape); });
    Agent->SetNodes(std::make_unique<TNodes>());
    Nodes = Agent->Nodes();
    auto adapter = std::make_unique<TTreeViewAdapter>(View, *Nodes);
    // The plain pointer is taken before the move into SetAdapter empties the local one.
    Adapter = adapter.get();
    Agent->SetAdapter(std::move(adapter));
    Nodes->SetUnnamed(QStringLiteral("Unbenannt"));
    Agent->LoadTree();
}

TNode *TTreeFixture::Customer(const QString &text) const
{
    // The search starts at the root and compares the whole text, case included.
    return Child(Nodes->Root(), text);
}

TNode *TTreeFixture::Child(TNode *parent, const QString &text) const
{
    return parent->FindNode([&text](TNode *node) { return node->Text() == text; });
}

// Walks the adapter recursively and puts an item before its children. Two spaces are added per
// level: B below a top-level A gives "A", "  B".
QStringList TTreeFixture::Items(const QModelIndex &parent, int depth) const
{
    QStringList result;
    for (int row = 0; row < Adapter->rowCount(parent); ++row) {
        const QModelIndex index = Adapter->index(row, 0, parent);
        result << QString(depth * 2, u' ') + index.data().toString();
        result << Items(index, depth + 1);
    }
    return result;
}

// Replaces the selection. The first node also becomes current, with NoUpdate so that this step
// leaves the selection alone. An empty list just clears the selection and keeps the current index.
void TTreeFixture::SelectNodes(const std::vector<TNode *> &nodes)
{
    View.setSelectionMode(QAbstractItemView::ExtendedSelection);
    View.selectionModel()->clearSelection();
    for (TNode *node : nodes)
        View.selectionModel()->select(Adapter->IndexOf(node), QItemSelectionModel::Select);
    if (!nodes.empty())
        View.selectionModel()->setCurrentIndex(Adapter->IndexOf(nodes.front()),
                                               QItemSelectionModel::NoUpdate);
}
