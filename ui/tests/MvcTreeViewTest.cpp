#include "ui/tests/TreeFixture.h"

#include <QApplication>
#include <QTest>

namespace {

class TreeViewTest : public TTreeFixture
{
protected:
    void SetUp() override
    {
        for (const char *name : {"Ahrens", "Brandt", "Claasen", "Dietz", "Ebert"})
            Records.Add(idCustomer, 0, QString::fromLatin1(name));
        Load();
        View.show();
        View.setFocus();
        Adapter->SetSelected(Customer(QStringLiteral("Ahrens")));
        QApplication::processEvents();
        Agent->MenuBuilds = 0;
    }
    void SetCurrent(const QString &name)
    {
        View.selectionModel()->setCurrentIndex(Adapter->IndexOf(Customer(name)),
                                               QItemSelectionModel::ClearAndSelect);
    }
};

TEST_F(TreeViewTest, EveryKeyboardStepRebuildsTheContextActionsOnceAfterTheChange)
{
    for (const char *name : {"Brandt", "Claasen", "Dietz"}) {
        QTest::keyClick(&View, Qt::Key_Down);
        ASSERT_EQ(Adapter->GetSelected(), Customer(QString::fromLatin1(name)));
        const int before = Agent->MenuBuilds;
        QApplication::processEvents();
        EXPECT_EQ(Agent->MenuBuilds, before + 1) << name;
        EXPECT_EQ(Adapter->LastChanged(), Customer(QString::fromLatin1(name)));
    }
    EXPECT_EQ(Agent->MenuBuilds, 3);
    EXPECT_FALSE(Adapter->ActionList().Actions().isEmpty());
}

TEST_F(TreeViewTest, HandlingAMultiSelectionRebuildsOnlyAfterwardsAndOnlyWhenTheSelectionMoved)
{
    SelectNodes({Customer(QStringLiteral("Brandt")), Customer(QStringLiteral("Dietz"))});
    QApplication::processEvents();
    Agent->MenuBuilds = 0;
    QStringList handled;
    Adapter->HandleSelections([&](TNode *node) { handled << node->Text(); }, true);
    QApplication::processEvents();
    EXPECT_EQ(handled, (QStringList{"Dietz", "Brandt"}));
    EXPECT_EQ(Agent->MenuBuilds, 0);

    // The handler moves the selection at every node: nothing while it runs, one rebuild for where it ended.
    Adapter->HandleSelections(
        [&](TNode *node) { SetCurrent(node->Text() == "Brandt" ? "Claasen" : "Ebert"); }, false);
    QApplication::processEvents();
    EXPECT_EQ(Agent->MenuBuilds, 1);
    EXPECT_EQ(Adapter->LastChanged(), Customer(QStringLiteral("Ebert")));
}

TEST_F(TreeViewTest, RebuildStillQueuedWhenTheTreeGoesIsDropped)
{
    QTest::keyClick(&View, Qt::Key_Down);
    Agent.reset();
    QApplication::processEvents();
    EXPECT_EQ(View.model(), nullptr);
}

TEST_F(TreeViewTest, ItemPictureComesFromTheImageListByNameOrIndexWithinIt)
{
    TImageList byIndex;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    byIndex.Add(red);
    byIndex.Add(blue, QStringLiteral("Kunde"));
    TImageList byName(true);
    byName.Add(red);
    byName.Add(blue, QStringLiteral("Kunde"));
    struct TCase
    {
        TImageList *Images;
        int Index;
        const char *Name;
        int Shown;
    } cases[] = {
        {&byIndex, 0, "", 0},     {&byIndex, 1, "", 1},      {&byIndex, 2, "", -1},
        {&byIndex, -1, "", -1},   {&byIndex, 0, "Kunde", 0}, {&byName, 0, "Kunde", 1},
        {&byName, 0, "Fremd", 0}, {&byName, 7, "Fremd", -1}, {nullptr, 0, "", -1},
    };
    TNode *node = Customer(QStringLiteral("Brandt"));
    for (const TCase &c : cases) {
        Adapter->SetImages(c.Images);
        node->SetImageIndex(c.Index);
        node->SetImageName(QString::fromLatin1(c.Name));
        EXPECT_EQ(Adapter->ImageOf(node), c.Shown) << c.Index << ' ' << c.Name;
        const QVariant decoration = Adapter->IndexOf(node).data(Qt::DecorationRole);
        EXPECT_EQ(decoration.isValid(), c.Shown >= 0) << c.Index << ' ' << c.Name;
        if (c.Shown >= 0) {
            EXPECT_EQ(decoration.value<QPixmap>().toImage().pixelColor(2, 2),
                      c.Shown == 0 ? QColor(Qt::red) : QColor(Qt::blue));
        }
    }
    Adapter->SetImages(nullptr);
}

} // namespace
