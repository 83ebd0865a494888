/*
 * Checks how a scene orders, groups, measures, stores and gives up its layers. A table sends each
 * case through one full round: layers are added with a tree attached, the two drawing passes and
 * the extent boxes are compared, then the scene is stored, read into a second scene and renumbered
 * there. Small helpers turn passes, array and tree into text, so that one string comparison pins
 * both content and order. The other tests cover tree items, removal with its static hook, and the
 * scene's end.
 */
#include "Scene3DTestSupport.h"

#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"

#include <QBuffer>
#include <QByteArray>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace zr::scene3d;
using scene3d_test::MakeLayer;
using scene3d_test::TestLayer;

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene3d_test::RegisterTestLayers(); }
    // The hook is static and would outlast the test that set it. Its lambda refers to that test's
    // local vector, so it has to go before another test removes a layer.
    void TearDown() override { Zr3DBase::SetLayerGoingHook({}); }
};

QString Names(const std::vector<C3DLayer*>& layers)
{
    QStringList names;
    for (const C3DLayer* layer : layers)
        names << layer->Name;
    return names.join(QLatin1Char(','));
}

QString ArrayOrder(const Zr3DBase& scene)
{
    QStringList names;
    for (int i = 0; i < scene.GetLayerCount(); ++i)
        names << scene.GetLayer(i)->Name;
    return names.join(QLatin1Char(','));
}

// "Group:a,b;Group:c" for the groups that hold layers, in tree order.
QString TreeText(const QStandardItemModel& tree)
{
    QStringList groups;
    for (int g = 0; g < tree.rowCount(); ++g) {
        const QStandardItem* root = tree.item(g);
        QStringList children;
        for (int r = 0; r < root->rowCount(); ++r)
            children << root->child(r)->text();
        if (!children.isEmpty())
            groups << root->text() + QLatin1Char(':') + children.join(QLatin1Char(','));
    }
    return groups.join(QLatin1Char(';'));
}

// "a=0,b=1": each layer of the tree with its draw order, in tree order.
QString TreeDrawOrders(const QStandardItemModel& tree)
{
    QStringList entries;
    for (int g = 0; g < tree.rowCount(); ++g)
        for (int r = 0; r < tree.item(g)->rowCount(); ++r)
            if (const C3DLayer* layer = Zr3DBase::LayerOfItem(tree.item(g)->child(r)))
                entries << QStringLiteral("%1=%2").arg(layer->Name).arg(layer->DrawOrder);
    return entries.join(QLatin1Char(','));
}

// Storing also leaves the scene's layer array in the stored order, which the table test checks
// right afterwards; hence the non-const scene.
QByteArray StoreScene(Zr3DBase& scene)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    scene.Serialize(ar);
    return bytes;
}

// The bytes come by value because QBuffer wants a pointer to a non-const array; the caller's copy
// stays as it was.
void LoadScene(QByteArray bytes, Zr3DBase& scene)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    scene.Serialize(ar);
}

struct LayerRow {
    int code;
    const char* name;
    // Ordinary layers are drawn by falling opacity; a layer with 0 is left out.
    float opacity = 1;
    int visible = 1;
    int drawOrder = -1; // set after every layer was added (the pane's reordering)
    D3DBox extent = D3DBox();
};

struct SceneCase {
    const char* title;
    std::vector<LayerRow> layers;
    const char* drawPass;
    const char* overlayPass;
    D3DBox visibleBox; // asked first, on a new scene
    D3DBox allBox;
    const char* tree;
    const char* savedOrder;
    const char* reloaded; // after reading: the tree's layers and draw orders
};

// Arguments come in pairs for x, y and z, the larger bound before the smaller one. This is the box
// a scene holds before any extent was asked for.
const D3DBox kNewScene(1, 0, 1, 0, 1, 0);
const D3DBox kNoLayers(10, 0, 10, 0, 10, 0);
// Halves and quarters are exact in binary, so these large coordinates can be compared with
// EXPECT_EQ even after a reload.
const D3DBox kUtm(512400.5, 512000.25, 3512400.5, 3512000.25, 30, 10);

} // namespace

TEST_F(SceneTest, OrdersBoxesTreeAndStoredOrder)
{
    // Two cases worth tracing: with a 0.5, b 1, c 0.5, d 1 the sort swaps a with b, then that a
    // with d, and ends at b,d,c,a, so ties do not keep the order of adding. The two hidden layers
    // span the larger of the upper and the smaller of the lower bounds: in x, 5 to 0 and 8 to 2
    // give 8 to 0.
    const SceneCase cases[] = {
        {"no layers", {}, "", "", kNoLayers, kNoLayers, "", "", ""},
        {"falling opacity; drill traces, then contours last",
         {{2, "c"}, {0, "half", 0.5f}, {13, "d"}, {0, "full", 1, 1, -1, kUtm}, {1, "sym", 0.75f}},
         "full,sym,half,d,c", "", kUtm, kUtm, "3D Surface:c,half,full;3D Symbol:sym;3D Drillhole:d",
         "c,half,full,sym,d", "c=0,half=1,full=2,sym=3,d=4"},
        {"equal keys keep the exchange sort's order",
         {{0, "a", 0.5f}, {0, "b"}, {0, "c", 0.5f}, {0, "d"}}, "b,d,c,a", "", D3DBox(), D3DBox(),
         "3D Surface:a,b,c,d", "a,b,c,d", "a=0,b=1,c=2,d=3"},
        {"all hidden: the visible box is kept, all layers span them",
         {{0, "h1", 1, 0, -1, D3DBox(5, 0, 5, 0, 5, 0)}, {0, "h2", 1, 0, -1, D3DBox(8, 2, 9, 1, 3, -1)}}, "", "",
         kNewScene, D3DBox(8, 0, 9, 0, 5, -1), "3D Surface:h1,h2", "h1,h2", "h1=0,h2=1"},
        {"an empty extent is united: the scene box becomes empty", {{0, "e"}}, "e", "", D3DBox(), D3DBox(),
         "3D Surface:e", "e", "e=0"},
        {"hidden legend and clear north arrow are not drawn",
         {{9, "L1"}, {10, "L2", 1, 0}, {20, "N", 0}, {20, "N2", 0.5f}, {0, "S", 1, 1, -1, kUtm}}, "S", "L1,N2", kUtm,
         kUtm, "3D Surface:L1,S;3D Voxel:L2,N,N2", "L1,S,L2,N,N2", "L1=0,S=1,L2=2,N=3,N2=4"},
        {"groups of the codes", {{20, "n"}, {13, "t"}, {16, "v"}, {1, "s"}, {0, "f"}}, "v,s,f,t", "n", D3DBox(),
         D3DBox(), "3D Surface:f;3D Symbol:s;3D Voxel:n;3D Drillhole:t;3D Vector:v", "f,s,n,t,v",
         "f=0,s=1,n=2,t=3,v=4"},
        {"a name in other case replaces the layer", {{0, "ABC"}, {1, "Abc", 0.5f}}, "Abc", "", D3DBox(), D3DBox(),
         "3D Symbol:Abc", "Abc", "Abc=0"},
        {"stored by draw order 2, 0, 1", {{0, "o2", 1, 1, 2}, {0, "o0", 1, 1, 0}, {0, "o1", 1, 1, 1}},
         "o2,o0,o1", "", D3DBox(), D3DBox(), "3D Surface:o2,o0,o1", "o0,o1,o2", "o0=0,o1=1,o2=2"},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.title);
        Zr3DBase scene;
        QStandardItemModel tree;
        scene.SetLayerTree(&tree);
        scene.BuildLayerTree();
        for (const LayerRow& row : c.layers) {
            auto layer = MakeLayer(row.code, QString::fromLatin1(row.name));
            layer->Opacity = row.opacity;
            layer->Visible = row.visible;
            layer->Extent = row.extent;
            scene.AddLayer(std::move(layer));
        }
        EXPECT_EQ(TreeText(tree), QString::fromLatin1(c.tree));
        // Adding a layer renumbers the tree, so a case's own draw orders can only be set once the
        // last layer is in. Rows with -1 keep the scene's number.
        for (const LayerRow& row : c.layers)
            if (row.drawOrder >= 0)
                scene.FindLayer(QString::fromLatin1(row.name))->DrawOrder = row.drawOrder;

        EXPECT_EQ(Names(scene.DrawLayerOrder()), QString::fromLatin1(c.drawPass));
        EXPECT_EQ(Names(scene.OverlayOrder()), QString::fromLatin1(c.overlayPass));
        scene.DrawLayers(D3Point());
        scene.DrawOverlays(D3Point());
        // The count must be exactly 1: a layer that was skipped or drawn twice is missing here and
        // fails the comparison.
        QStringList drawn;
        for (int i = 0; i < scene.GetLayerCount(); ++i)
            if (static_cast<TestLayer*>(scene.GetLayer(i))->DrawCount == 1)
                drawn << scene.GetLayer(i)->Name;
        // Without SkipEmptyParts an empty pass text would split into one empty name.
        QStringList passes = QString::fromLatin1(c.drawPass).split(QLatin1Char(','), Qt::SkipEmptyParts)
            + QString::fromLatin1(c.overlayPass).split(QLatin1Char(','), Qt::SkipEmptyParts);
        passes.sort();
        drawn.sort();
        EXPECT_EQ(drawn, passes);

        // The visible box has to be asked for first: with every layer hidden it is the box the
        // scene already holds, and that case expects a new scene's.
        EXPECT_EQ(scene.GetExtent(false), c.visibleBox);
        EXPECT_EQ(scene.GetExtent(true), c.allBox);

        const QByteArray bytes = StoreScene(scene);
        EXPECT_EQ(ArrayOrder(scene), QString::fromLatin1(c.savedOrder));
        if (c.layers.empty())
            EXPECT_EQ(bytes.size(), 13 + 48 + 4);

        Zr3DBase read;
        LoadScene(bytes, read);
        EXPECT_TRUE(read.ReadShortfall().isEmpty());
        EXPECT_EQ(ArrayOrder(read), QString::fromLatin1(c.savedOrder));
        EXPECT_EQ(read.SceneBox, c.allBox);
        // A layer that was read has no draw order until a tree is attached and built and
        // RenumberLayers runs. The sequence of the array carries the order instead: layers stored
        // from draw orders 2, 0, 1 come back as o0=0, o1=1, o2=2.
        for (int i = 0; i < read.GetLayerCount(); ++i) {
            EXPECT_EQ(read.GetLayer(i)->DrawOrder, -1);
            EXPECT_EQ(read.GetLayer(i)->Scene(), &read);
        }
        QStandardItemModel readTree;
        read.SetLayerTree(&readTree);
        read.BuildLayerTree();
        ASSERT_TRUE(read.RenumberLayers());
        EXPECT_EQ(TreeDrawOrders(readTree), QString::fromLatin1(c.reloaded));
    }
}

TEST_F(SceneTest, TreeItemsRolesAndGroups)
{
    Zr3DBase scene;
    EXPECT_EQ(scene.FindGroupItem(0), nullptr);
    EXPECT_FALSE(scene.RenumberLayers());
    scene.AddLayer(MakeLayer(layer3d::kSurface, QStringLiteral("Shown")));
    auto hidden = MakeLayer(layer3d::kNorthArrow, QStringLiteral("Hidden"));
    hidden->Visible = 0;
    C3DLayer* arrow = hidden.get();
    scene.AddLayer(std::move(hidden));
    EXPECT_EQ(scene.AddLayer(nullptr), -1);
    EXPECT_EQ(scene.GetLayer(2), nullptr);
    EXPECT_EQ(scene.GetLayer(-1), nullptr);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("hIDDEN")), arrow);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Other")), nullptr);

    QStandardItemModel tree;
    scene.SetLayerTree(&tree);
    EXPECT_EQ(tree.rowCount(), 0); // attaching does not fill
    scene.BuildLayerTree();
    ASSERT_EQ(tree.rowCount(), 5);
    const char* groups[] = {"3D Surface", "3D Symbol", "3D Voxel", "3D Drillhole", "3D Vector"};
    for (int g = 0; g < 5; ++g) {
        const QStandardItem* group = tree.item(g);
        EXPECT_EQ(group->text(), QString::fromLatin1(groups[g]));
        EXPECT_FALSE(group->isCheckable());
        EXPECT_EQ(group->data(kImage3DRole).toInt(), 0);
        EXPECT_EQ(Zr3DBase::LayerOfItem(group), nullptr);
    }
    // The layer code selects the group, which is then found by its text. Codes without a group,
    // such as 25 and -1, give null.
    EXPECT_EQ(scene.FindGroupItem(layer3d::kNorthArrow), tree.item(2));
    EXPECT_EQ(scene.FindGroupItem(25), nullptr);
    EXPECT_EQ(scene.FindGroupItem(-1), nullptr);

    QStandardItem* item = arrow->TreeItem;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), tree.item(2));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    EXPECT_EQ(item->data(kImage3DRole).toInt(), 1);
    EXPECT_EQ(Zr3DBase::LayerOfItem(item), arrow);
    EXPECT_EQ(scene.GetLayer(0)->TreeItem->checkState(), Qt::Checked);

    // A tree whose groups were renamed by hand still finds them ignoring case.
    tree.item(2)->setText(QStringLiteral("3d VOXEL"));
    EXPECT_EQ(scene.FindGroupItem(layer3d::kVoxelLegend), tree.item(2));

    // The items belong to the tree, so a layer that kept its pointer after detaching could reach a
    // deleted item.
    scene.SetLayerTree(nullptr);
    EXPECT_EQ(arrow->TreeItem, nullptr);
}

TEST_F(SceneTest, RemovingLayersTellsTheHookAndRenumbers)
{
    // Declared before the scene so that it is destroyed after it, in case the hook is called while
    // the scene goes.
    std::vector<C3DLayer*> going;
    Zr3DBase::SetLayerGoingHook([&](C3DLayer* layer) { going.push_back(layer); });
    Zr3DBase scene;
    QStandardItemModel tree;
    scene.SetLayerTree(&tree);
    scene.BuildLayerTree();
    for (const char* name : {"a", "b", "c"})
        scene.AddLayer(MakeLayer(layer3d::kSurface, QString::fromLatin1(name)));
    C3DLayer* b = scene.FindLayer(QStringLiteral("b"));
    EXPECT_EQ(b->DrawOrder, 1);
    EXPECT_EQ(b->Scene(), &scene);

    // A stack object the scene never owned: removing it must neither delete it nor call the hook.
    TestLayer foreign(layer3d::kSurface);
    scene.RemoveLayer(&foreign);
    scene.RemoveLayer(nullptr);
    EXPECT_TRUE(going.empty());

    scene.RemoveLayer(b);
    ASSERT_EQ(going.size(), 1u);
    EXPECT_EQ(going[0], b);
    EXPECT_EQ(TreeText(tree), QStringLiteral("3D Surface:a,c"));
    EXPECT_EQ(TreeDrawOrders(tree), QStringLiteral("a=0,c=1"));

    // Replacing by name goes through the same removal.
    scene.AddLayer(MakeLayer(layer3d::kContour, QStringLiteral("A")));
    EXPECT_EQ(going.size(), 2u);
    // The replacement does not inherit the old place: a had 0, but A comes in behind c and gets 1.
    EXPECT_EQ(TreeDrawOrders(tree), QStringLiteral("c=0,A=1"));

    // Taking hands ownership back to the caller with the scene and item links cleared. The hook
    // stays silent, so its count remains 2.
    std::unique_ptr<C3DLayer> taken = scene.TakeLayer(scene.FindLayer(QStringLiteral("c")));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->Scene(), nullptr);
    EXPECT_EQ(taken->TreeItem, nullptr);
    EXPECT_EQ(going.size(), 2u);
    EXPECT_EQ(TreeDrawOrders(tree), QStringLiteral("A=0"));

    // A tree emptied behind the scene's back leaves nothing dangling.
    tree.clear();
    // clear() has deleted the layer's item, so the removal must not go through the old item
    // pointer.
    scene.RemoveLayer(scene.FindLayer(QStringLiteral("A")));
    EXPECT_EQ(scene.GetLayerCount(), 0);
}

TEST_F(SceneTest, DestroyedSceneEmptiesItsTree)
{
    // The tree lives outside the block so that it can be examined after the scene is gone. The
    // destructor takes out the group rows too, not just the layer's item.
    QStandardItemModel tree;
    {
        Zr3DBase scene;
        scene.SetLayerTree(&tree);
        scene.BuildLayerTree();
        scene.AddLayer(MakeLayer(layer3d::kSurface, QStringLiteral("a")));
        EXPECT_EQ(tree.rowCount(), 5);
    }
    EXPECT_EQ(tree.rowCount(), 0);
}
