// What the model tree's items carry and what its events do to the model:
// check boxes by kind (refused, 2-D flags, 3-D flags), hidden strata data
// out of the drawing and the hit tests but still computed, renames, the
// deletes of every kind, the flags in their own chunk of the model file
// (round trip, a file without it, a damaged one), and the modified handler.
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "GeoModelArchiveTestSupport.h"
#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace gm_tree_ops_test {

using namespace zr::strata;

const QString kSand = QStringLiteral("Sand");
const QString kClay = QStringLiteral("Clay");

// A model computed by a stand-in kernel: codes, a legend and the interfaces
// of Sand and Clay. It counts the modified handler's calls.
class TreeModel : public ZrGeoModelBase {
public:
    // Raised by the handler that the constructor installs as its last step, so a fresh model
    // starts at 0 and a test counts its own operations alone.
    int modified = 0;
    QStandardItemModel tree;
    // Both layers belong to the model. The pointers are shortcuts and do not outlive
    // Delete2DLayer, after which a test that goes on using the model has to drop them.
    C2DGMLayer* plan = nullptr;
    C2DGMLayer* section = nullptr;

    TreeModel()
    {
        Set3DBox({0, 100, 0, 100, 0, 100});
        // The colours keep red in the low byte: Clay's 0x0000FF is looked for as pure red (255, 0,
        // 0) in the drawing test, which makes Sand's 0x00FFFF yellow.
        SetStratigraphy({{QStringLiteral("S")}}, {{kStrataKindStratum, kSand, QStringLiteral("S"), false, 0x00FFFF},
                                                   {kStrataKindStratum, kClay, QStringLiteral("S"), false, 0x0000FF}});
        // Plan at scale 2, origin (0, 200): model (x, y) is client (2x, 200 - 2y).
        plan = AddPlan(QStringLiteral("P"), 50);
        plan->scale = 2;
        plan->origin = QPoint(0, 200);
        // The order of these four pushes is part of the fixture: the tests use the indices 0 scan,
        // 1 mag, 2 roads, 3 scan2. The two pictures are not neighbours, so a group operation has
        // to go by kind and not by a run of indices. Only mag starts hidden, which gives the grid
        // folder an unchecked box.
        plan->objects.push_back({kObjectPicture, QStringLiteral("scan"), QStringLiteral("/data/scan.png"), true});
        plan->objects.push_back({kObjectGrid, QStringLiteral("mag"), QStringLiteral("/data/mag.grd"), false});
        plan->objects.push_back({kObjectVector, QStringLiteral("roads"), QStringLiteral("/data/roads.shp"), true});
        plan->objects.push_back({kObjectPicture, QStringLiteral("scan2"), QStringLiteral("/data/scan2.png"), true});
        // Clay has three points and one occurrence, Sand below has two points and no occurrence. A
        // selection over the whole plan can therefore tell which stratum was left out, and the
        // single occurrence found is Clay's.
        plan->strataData[kClay].featureLines = {{{10, 10, 5}, {30, 10, 5}, {30, 30, 5}}};
        plan->strataData[kClay].occurrences = {{50, 50, 5, 90, 30, 0}};
        plan->strataData[kSand].featureLines = {{{60, 60, 5}, {80, 60, 5}}};
        section = AddSection(QStringLiteral("S"), {{0, 0}, {100, 100}});
        // The section runs along the diagonal from (0, 0) to (100, 100), and both points lie on
        // that line in x and y. It holds Sand data only, so Clay's measured data exists on the
        // plan alone.
        section->strataData[kSand].featureLines = {{{10, 10, 40}, {50, 50, 45}}};
        SetTreeCtrl(&tree);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(Compute());
        // Installed after the set-up and the first compute. Any earlier and the counter would
        // already be above 0 when a test begins, which breaks the checks for exactly 0 or 1 calls.
        SetModifiedHandler([this] { ++modified; });
    }

protected:
    // Replaces the real computation with a fixed answer. It ignores the input and always succeeds,
    // so a lost result in these tests comes from the model dropping it and never from a failed
    // compute.
    bool RunKernel(const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) override
    {
        out = GeoModelResult();
        out.box = {0, 100, 0, 100, 0, 100};
        out.nx = out.ny = out.nz = 2;
        // One code per cell: 2 x 2 x 2 = 8. The delete tests look for this 8 to see that the
        // lithology outlived the operation, so change both together.
        out.codes.assign(8, 1);
        out.legend = {{0, kSand, QStringLiteral("S"), false, 0x00FFFF}, {0, kClay, QStringLiteral("S"), false, 0x0000FF}};
        // One object serves for both interfaces. push_back copies it, so changing the name
        // afterwards leaves the first entry as Sand.
        zr::scene3d::StrataInterface face;
        face.name = kSand;
        out.interfaces.push_back(face);
        face.name = kClay;
        out.interfaces.push_back(face);
        return true;
    }
};

using gm_archive_test::Load;
using gm_archive_test::Save;

// The first item of `kind` (whose text starts with `text`, when given),
// depth first; under `under` when given.
QStandardItem* FindItem(const QStandardItemModel& tree, int kind, const QString& text = {},
                        const QStandardItem* under = nullptr)
{
    // A std::function rather than a plain lambda, because the walk calls itself. It captures
    // itself by reference, which holds only while this call of FindItem runs.
    std::function<QStandardItem*(QStandardItem*)> walk = [&](QStandardItem* it) -> QStandardItem* {
        for (int r = 0; r < it->rowCount(); ++r) {
            QStandardItem* child = it->child(r);
            // A child is tested before its own children, and the start item itself is never
            // tested. The match is by prefix: an empty text fits any item, and "scan" would also
            // fit "scan2", so it finds the right picture only because scan comes first.
            if (child->data(kTreeKindRole).toInt() == kind && child->text().startsWith(text))
                return child;
            if (QStandardItem* found = walk(child))
                return found;
        }
        return nullptr;
    };
    // The const_cast only lets the walk accept the start item, as nothing in the walk changes an
    // item. Without `under` the search covers the whole tree.
    return walk(under ? const_cast<QStandardItem*>(under) : tree.invisibleRootItem());
}

// An item as the tests name it: the point items are those of Clay on the
// plan, every other kind the first of its kind (and text).
QStandardItem* Item(const QStandardItemModel& tree, int kind, const QString& text = {})
{
    // Point items are looked up below Clay because Clay is the stratum with both points and an
    // occurrence. Its data exists on the plan only, so the first stratum item named Clay is the
    // plan's. The result is null when Clay has no item, and callers assert on that before they use
    // it.
    if (kind == kTreeOccurrences || kind == kTreeFeaturePoints) {
        const QStandardItem* clay = FindItem(tree, kTreeStratumData, kClay);
        return clay ? FindItem(tree, kind, text, clay) : nullptr;
    }
    return FindItem(tree, kind, text);
}

// Every item of the tree, depth first.
void AllItems(QStandardItem* parent, std::vector<QStandardItem*>& out)
{
    // Puts each item before its children and leaves out the parent it was called with, so calling
    // it with the invisible root lists just the real items.
    for (int r = 0; r < parent->rowCount(); ++r) {
        out.push_back(parent->child(r));
        AllItems(parent->child(r), out);
    }
}

TEST(GeoModelTreeOps, ItemsCarryCheckBoxesImagesExpansionAndEditability)
{
    TreeModel m;
    // expandFlag says whether the item carries an expansion state at all, not whether it is open.
    // The value of that state is checked further down, after the flags have been changed.
    struct Expect {
        bool checkable, editable, expandFlag;
        int image;
    };
    const std::map<int, Expect> byKind = {
        {kTreePlansRoot, {false, false, false, 0}},  {kTreePlan, {false, true, true, 1}},
        {kTreeSectionsRoot, {false, false, false, 2}}, {kTreeSection, {false, true, true, 3}},
        {kTreePictures, {true, false, true, 4}},     {kTreePicture, {true, true, false, 4}},
        {kTreeGrids, {true, false, true, 5}},        {kTreeGrid, {true, true, false, 5}},
        {kTreeVectors, {true, false, true, 6}},      {kTreeVector, {true, true, false, 6}},
        {kTreeStrataData, {true, false, true, 7}},   {kTreeStratumData, {true, false, true, 8}},
        {kTreeOccurrences, {true, false, false, 9}}, {kTreeFeaturePoints, {true, false, false, 10}},
        {kTree3DRoot, {false, false, false, 11}},    {kTreeInterfaces, {true, true, true, 11}},
        {kTreeInterface, {true, false, false, 11}},  {kTreeBlock, {true, true, true, 11}},
    };
    std::vector<QStandardItem*> items;
    AllItems(m.tree.invisibleRootItem(), items);
    // Collects the kinds met. The loop fails on a kind the table lacks, and the size comparison
    // after it fails on a table row whose kind never appeared, so tree and table have to match in
    // both directions.
    std::set<int> seen;
    for (const QStandardItem* item : items) {
        const int kind = item->data(kTreeKindRole).toInt();
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(kind).arg(item->text()).toStdString());
        const auto it = byKind.find(kind);
        ASSERT_NE(it, byKind.end());
        seen.insert(kind);
        EXPECT_EQ(item->isCheckable(), it->second.checkable);
        EXPECT_EQ(item->isEditable(), it->second.editable);
        EXPECT_EQ(item->data(kTreeExpandedRole).isValid(), it->second.expandFlag);
        EXPECT_EQ(item->data(kTreeImageRole).toInt(), it->second.image);
        // The item's editable flag and the model's own answer have to agree, since a view goes by
        // the first and the rename code by the second.
        EXPECT_EQ(m.CanRenameTreeItem(*item), it->second.editable) << "label edits exactly where allowed";
    }
    EXPECT_EQ(seen.size(), byKind.size()) << "every kind is listed";

    // Check states follow the model: a group is checked when all its objects
    // are shown, an empty group too.
    const QStandardItem* planItem = m.plan->treeItem;
    EXPECT_EQ(FindItem(m.tree, kTreePictures, {}, planItem)->checkState(), Qt::Checked);
    EXPECT_EQ(FindItem(m.tree, kTreeGrids, {}, planItem)->checkState(), Qt::Unchecked) << "mag is hidden";
    EXPECT_EQ(FindItem(m.tree, kTreeGrid, QStringLiteral("mag"))->checkState(), Qt::Unchecked);
    EXPECT_EQ(FindItem(m.tree, kTreeGrids, {}, m.section->treeItem)->checkState(), Qt::Checked) << "empty group";

    // Most of these are written straight into the layer's fields, which does not touch the tree.
    // RefreshTreeCtrl below is what carries them to the items.
    m.plan->strataVisible = false;
    m.plan->strataExpanded = false;
    m.plan->strataData[kClay].visible = false;
    m.plan->strataData[kClay].expanded = true;
    m.plan->strataData[kClay].hideOccurrences = true;
    // Index 1 is the grid folder. The three folders count as 0 pictures, 1 grids and 2 vectors.
    m.plan->groupExpanded[1] = true;
    m.plan->expanded = false;
    m.GetDisplayParam()->showBlock = true;
    m.SetInterfaceVisible(kClay, false);
    m.RefreshTreeCtrl();
    // The plan's item is fetched again after the refresh, because the refill may have replaced the
    // item held from before.
    planItem = m.plan->treeItem;
    EXPECT_FALSE(planItem->data(kTreeExpandedRole).toBool());
    EXPECT_TRUE(FindItem(m.tree, kTreeGrids, {}, planItem)->data(kTreeExpandedRole).toBool());
    const QStandardItem* data = FindItem(m.tree, kTreeStrataData, {}, planItem);
    EXPECT_EQ(data->checkState(), Qt::Unchecked);
    EXPECT_FALSE(data->data(kTreeExpandedRole).toBool());
    const QStandardItem* clay = FindItem(m.tree, kTreeStratumData, kClay, planItem);
    EXPECT_EQ(clay->checkState(), Qt::Unchecked);
    EXPECT_TRUE(clay->data(kTreeExpandedRole).toBool());
    // The model stores "hide" for the point items while the box means "show", so hideOccurrences =
    // true has to appear as unchecked.
    EXPECT_EQ(FindItem(m.tree, kTreeOccurrences, {}, clay)->checkState(), Qt::Unchecked);
    // Still checked although the stratum above it is unchecked: a box shows its own flag, not the
    // combined visibility of its parents.
    EXPECT_EQ(FindItem(m.tree, kTreeFeaturePoints, {}, clay)->checkState(), Qt::Checked);
    EXPECT_EQ(FindItem(m.tree, kTreeBlock)->checkState(), Qt::Checked);
    EXPECT_EQ(FindItem(m.tree, kTreeInterface, kClay)->checkState(), Qt::Unchecked);
    EXPECT_EQ(FindItem(m.tree, kTreeInterface, kSand)->checkState(), Qt::Checked);
}

// Each row unchecks or checks one item and names the model flag that has to follow. Rows that are
// not refused ask for the opposite of the item's starting state, so a call that did nothing would
// be noticed.
TEST(GeoModelTreeOps, CheckBoxesByKind)
{
    struct Case {
        const char* what;
        int kind;
        QString text;
        bool checked;
        GeoTreeCheck result;
        // Null in the refused rows. The loop leaves those with `continue` before it would call
        // this, and an empty std::function throws when called.
        std::function<bool(const TreeModel&)> stored; // the flag as it should be afterwards
    };
    const Case cases[] = {
        {"plans root", kTreePlansRoot, {}, false, GeoTreeCheck::Refused, nullptr},
        {"sections root", kTreeSectionsRoot, {}, false, GeoTreeCheck::Refused, nullptr},
        {"3-D root", kTree3DRoot, {}, true, GeoTreeCheck::Refused, nullptr},
        {"plan", kTreePlan, {}, true, GeoTreeCheck::Refused, nullptr},
        {"section", kTreeSection, {}, false, GeoTreeCheck::Refused, nullptr},
        {"picture", kTreePicture, QStringLiteral("scan2"), false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) { return !m.plan->objects[3].visible && m.plan->objects[0].visible; }},
        {"grid group", kTreeGrids, {}, true, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) { return m.plan->objects[1].visible; }},
        {"picture group", kTreePictures, {}, false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) {
             // Unchecking the group reaches both pictures, at 0 and 3, and must leave the vector
             // that sits between them at 2 alone.
             return !m.plan->objects[0].visible && !m.plan->objects[3].visible && m.plan->objects[2].visible;
         }},
        {"vector", kTreeVector, QStringLiteral("roads"), false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) { return !m.plan->objects[2].visible; }},
        {"strata-data folder", kTreeStrataData, {}, false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) { return !m.plan->strataVisible; }},
        {"stratum", kTreeStratumData, kClay, false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) { return !m.plan->strataData.at(kClay).visible; }},
        {"occurrences", kTreeOccurrences, {}, false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) {
             // An unchecked box sets the hide flag. The sibling flag is tested too, because the
             // two sit side by side and are easily swapped.
             const GMStrataData& d = m.plan->strataData.at(kClay);
             return d.hideOccurrences && !d.hideFeatures;
         }},
        {"feature points", kTreeFeaturePoints, {}, false, GeoTreeCheck::Changed2D,
         [](const TreeModel& m) {
             const GMStrataData& d = m.plan->strataData.at(kClay);
             return d.hideFeatures && !d.hideOccurrences;
         }},
        {"interfaces", kTreeInterfaces, {}, false, GeoTreeCheck::Changed3D,
         [](const TreeModel& m) { return !m.GetDisplayParam()->showInterfaces; }},
        {"block", kTreeBlock, {}, true, GeoTreeCheck::Changed3D,
         [](const TreeModel& m) { return m.GetDisplayParam()->showBlock; }},
        {"one interface", kTreeInterface, kClay, false, GeoTreeCheck::Changed3D,
         [](const TreeModel& m) { return !m.IsInterfaceVisible(kClay) && m.IsInterfaceVisible(kSand); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each row, so that a flag changed by one case cannot make the next one
        // pass or fail.
        TreeModel m;
        // The saved bytes serve as a fingerprint of the model. A refused check has to leave them
        // identical, which also covers stored fields that no row names.
        const QByteArray before = Save(m);
        const quint64 generation = m.Generation();
        const quint64 display = m.plan->DisplayGeneration();
        const QStandardItem* item = Item(m.tree, c.kind, c.text);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(m.ApplyTreeCheck(*item, c.checked), c.result);
        if (c.result == GeoTreeCheck::Refused) {
            EXPECT_EQ(Save(m), before) << "nothing changed";
            EXPECT_EQ(m.modified, 0);
            continue;
        }
        EXPECT_TRUE(c.stored(m));
        EXPECT_GT(m.modified, 0);
        EXPECT_TRUE(m.IsComputed()) << "a flag keeps the result";
        // The generation stays while the plan's display generation grows below: a visibility flag
        // asks for a new drawing, not for a new compute.
        EXPECT_EQ(m.Generation(), generation);
        if (c.result == GeoTreeCheck::Changed2D)
            EXPECT_GT(m.plan->DisplayGeneration(), display) << "the plan's drawing is redone";
        // The refilled tree shows the new state.
        const QStandardItem* again = Item(m.tree, c.kind, c.text);
        // Looked up afresh instead of reading `item`, because the check refills the tree and the
        // old pointer may no longer be valid.
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->checkState(), c.checked ? Qt::Checked : Qt::Unchecked);
    }
}

TEST(GeoModelTreeOps, ItemsWithoutDataOrWithAGoneLayerAreIgnored)
{
    // An item without any of the tree roles has no kind, layer or object to act on, and the answer
    // is Ignored, which is distinct from Refused for a known kind without a box.
    TreeModel m;
    QStandardItem bare(QStringLiteral("bare"));
    EXPECT_EQ(m.ApplyTreeCheck(bare, false), GeoTreeCheck::Ignored);

    // An item kept from before its layer went: read as numbers, never used.
    const QStandardItem* picture = FindItem(m.tree, kTreePicture);
    ASSERT_NE(picture, nullptr);
    // The roles are copied to free-standing items because deleting the layer refills the tree and
    // can take the original items with it. The copies keep the layer's old address, just as a late
    // view event might.
    QStandardItem stale(QStringLiteral("scan"));
    for (int role : {kTreeKindRole, kTreeLayerRole, kTreeObjectRole})
        stale.setData(picture->data(role), role);
    QStandardItem staleStratum(kClay);
    for (int role : {kTreeKindRole, kTreeLayerRole, kTreeObjectRole})
        staleStratum.setData(FindItem(m.tree, kTreeStratumData, kClay)->data(role), role);
    ASSERT_TRUE(m.Delete2DLayer(m.plan));
    // The layer is gone, so the pointer is cleared to keep the rest of the test from following it.
    m.plan = nullptr;
    // The baseline is taken after the delete, and the counter is reset as well, since the delete
    // itself counts as a change. What follows is then measured against the model without its plan.
    const QByteArray before = Save(m);
    m.modified = 0;
    EXPECT_EQ(m.ApplyTreeCheck(stale, false), GeoTreeCheck::Ignored);
    EXPECT_FALSE(m.ApplyTreeRename(stale, QStringLiteral("x")));
    EXPECT_FALSE(m.DeleteTreeItem(stale));
    EXPECT_FALSE(m.DeleteTreeItem(staleStratum));
    // ApplyTreeExpanded gives no result to test, so its refusal shows only in the unchanged bytes
    // and in the counter that stays at 0.
    m.ApplyTreeExpanded(staleStratum, true);
    EXPECT_EQ(Save(m), before);
    EXPECT_EQ(m.modified, 0);

    // An object index the layer no longer has.
    QStandardItem far(QStringLiteral("far"));
    far.setData(kTreePicture, kTreeKindRole);
    // The layer role holds the layer's address as a number. Here it is a live layer, so the call
    // gets past the layer test and has to stop at the object index: the section has no drawing
    // objects, and 7 is out of range.
    far.setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(m.section)), kTreeLayerRole);
    far.setData(7, kTreeObjectRole);
    EXPECT_EQ(m.ApplyTreeCheck(far, false), GeoTreeCheck::Ignored);
    EXPECT_FALSE(m.DeleteTreeItem(far));
}

// Runs the same four probes for each way of hiding: rectangle selection, click, lookup by stratum
// and drawing. They have to agree with each other, while the kernel input has to stay what it was
// before anything was hidden.
TEST(GeoModelTreeOps, HiddenDataIsNeitherHitNorSelectedNorDrawnButComputed)
{
    struct Case {
        const char* what;
        std::function<void(TreeModel&)> hide;
        std::set<QString> featureStrata; // strata whose points a rectangle over everything selects
        std::size_t occurrences;
    };
    // With everything shown the rectangle gives both strata and Clay's one occurrence. Hiding the
    // stratum or the folder removes points and occurrence together, while the feature-point box
    // and the layer's own switch each remove one sort and leave the other.
    const Case cases[] = {
        {"all shown", [](TreeModel&) {}, {kSand, kClay}, 1},
        {"stratum unchecked",
         [](TreeModel& m) { m.ApplyTreeCheck(*FindItem(m.tree, kTreeStratumData, kClay), false); }, {kSand}, 0},
        {"folder unchecked", [](TreeModel& m) { m.ApplyTreeCheck(*FindItem(m.tree, kTreeStrataData), false); }, {},
         0},
        {"feature points unchecked",
         [](TreeModel& m) { m.ApplyTreeCheck(*Item(m.tree, kTreeFeaturePoints), false); }, {kSand}, 1},
        {"layer hides its occurrences", [](TreeModel& m) { m.plan->HideOccurrence(true); }, {kSand, kClay}, 0},
    };
    // The plan's 0 to 100 covers 200 pixels at scale 2, so an image of 220 by 220 holds all of it
    // with a small margin. The white ground cannot be mistaken for Clay's red.
    auto paint = [](C2DGMLayer& layer) {
        QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        layer.Draw(painter);
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeModel m;
        // Taken before hiding, as the reference for the comparison at the end of the loop.
        const GeoKernelInput wholeInput = m.MakeKernelInput();
        c.hide(m);
        std::vector<SingleFeature> f;
        std::vector<SingleOccurrence> o;
        // The corners span the box in x and y. Their height is 0 while the points lie at 5, and
        // the points are expected all the same, so height takes no part in the selection.
        m.plan->FindMultiPoint(Point3d{0, 0, 0}, Point3d{100, 100, 0}, f, o);
        // Reduced to stratum names, because Clay alone gives three features and only the question
        // of which strata were found matters here.
        std::set<QString> strata;
        for (const SingleFeature& s : f)
            strata.insert(s.stratum);
        EXPECT_EQ(strata, c.featureStrata);
        EXPECT_EQ(o.size(), c.occurrences);
        // A click on Clay's corner point (30, 10): client (60, 180).
        EXPECT_EQ(m.plan->FindSinglePoint(QPoint(60, 180), f, o), c.featureStrata.count(kClay) > 0);
        // Asking for the stratum by name does not get round the hiding: the lookup has to fail for
        // a hidden Clay too. `f` is reused as the output of each search.
        EXPECT_EQ(m.plan->FindStrataFeature(kClay, f), c.featureStrata.count(kClay) > 0);
        // Clay's corner is drawn in its colour only when shown.
        const QImage image = paint(*m.plan);
        EXPECT_EQ(image.pixelColor(60, 180) == QColor(0xFF, 0, 0), c.featureStrata.count(kClay) > 0);
        // Hidden points are measured data: the compute takes them all.
        const GeoKernelInput input = m.MakeKernelInput();
        // An assertion, because the loop below indexes both inputs and a series missing from one
        // of them would be read out of range.
        ASSERT_EQ(input.series.size(), wholeInput.series.size());
        for (std::size_t s = 0; s < input.series[0].strata.size(); ++s) {
            EXPECT_EQ(input.series[0].strata[s].interfacePoints, wholeInput.series[0].strata[s].interfacePoints);
            EXPECT_EQ(input.series[0].strata[s].orientations, wholeInput.series[0].strata[s].orientations);
        }
    }
}

// A refused rename has to leave the old name, the tree and the counter alone. An accepted one
// stores the trimmed text, for example "  North  " becomes "North".
TEST(GeoModelTreeOps, RenamesTrimmedRefusedWhenBlankTakenOrNotEditable)
{
    struct Case {
        const char* what;
        int kind;
        QString item;
        QString text;
        bool ok;
        // Read after the call whether or not it succeeded. In the refused rows `expected` is
        // therefore the old name.
        std::function<QString(const TreeModel&)> name; // the name afterwards
        QString expected;
    };
    const auto planName = [](const TreeModel& m) { return m.plan->name; };
    const auto scanName = [](const TreeModel& m) { return m.plan->objects[0].name; };
    const auto facesName = [](const TreeModel& m) { return m.Get3DLayerName(kTreeInterfaces); };
    const auto blockName = [](const TreeModel& m) { return m.Get3DLayerName(kTreeBlock); };
    // "S" is refused for the plan because the section has that name, so plans and sections share
    // one set of names. The last two rows have no name of their own to read and compare counts as
    // text instead: "1" for Clay's entry still being there, "2" for Sand and Clay together.
    const Case cases[] = {
        {"plan", kTreePlan, {}, QStringLiteral("  North  "), true, planName, QStringLiteral("North")},
        {"plan to blanks", kTreePlan, {}, QStringLiteral("   "), false, planName, QStringLiteral("P")},
        {"plan to a taken name", kTreePlan, {}, QStringLiteral("S"), false, planName, QStringLiteral("P")},
        {"section", kTreeSection, {}, QStringLiteral("A-A'"), true,
         [](const TreeModel& m) { return m.section->name; }, QStringLiteral("A-A'")},
        {"picture", kTreePicture, QStringLiteral("scan"), QStringLiteral(" Scan A\t"), true, scanName,
         QStringLiteral("Scan A")},
        {"picture to nothing", kTreePicture, QStringLiteral("scan"), QString(), false, scanName,
         QStringLiteral("scan")},
        {"grid", kTreeGrid, {}, QStringLiteral("Magnetics"), true,
         [](const TreeModel& m) { return m.plan->objects[1].name; }, QStringLiteral("Magnetics")},
        {"interfaces", kTreeInterfaces, {}, QStringLiteral(" Faces "), true, facesName, QStringLiteral("Faces")},
        {"block to blanks", kTreeBlock, {}, QStringLiteral(" "), false, blockName, QStringLiteral("Lithology Block")},
        {"block", kTreeBlock, {}, QStringLiteral("Rocks"), true, blockName, QStringLiteral("Rocks")},
        {"stratum", kTreeStratumData, kClay, QStringLiteral("Silt"), false,
         [](const TreeModel& m) { return QString::number(m.plan->strataData.count(kClay)); }, QStringLiteral("1")},
        {"strata-data folder", kTreeStrataData, {}, QStringLiteral("Data"), false,
         [](const TreeModel& m) { return QString::number(m.plan->strataData.size()); }, QStringLiteral("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeModel m;
        const QStandardItem* item = FindItem(m.tree, c.kind, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(m.ApplyTreeRename(*item, c.text), c.ok);
        EXPECT_EQ(c.name(m), c.expected);
        // Compared in both directions: an accepted rename has to call the handler, and a refused
        // one must not.
        EXPECT_EQ(m.modified > 0, c.ok);
        if (c.ok)
            EXPECT_NE(FindItem(m.tree, c.kind, c.expected), nullptr) << "the tree shows the new name";
    }
}

// Each row checks what went and also what had to stay, since a delete that takes too much would
// otherwise go unnoticed.
TEST(GeoModelTreeOps, DeleteEveryKind)
{
    struct Case {
        const char* what;
        int kind;
        QString text;
        bool deleted;
        std::function<void(const TreeModel&)> check;
    };
    // Joins the names in stored order, so one comparison shows that the right object went and that
    // the others kept their order. Deleting mag, for example, has to give "scan,roads,scan2".
    const auto objectNames = [](const TreeModel& m) {
        QStringList names;
        for (const GMDrawObject& o : m.plan->objects)
            names << o.name;
        return names.join(QLatin1Char(','));
    };
    // The plan and section rows expect a refusal although Delete2DLayer can remove a layer.
    // DeleteTreeItem does not take whole layers, so both are still counted afterwards.
    const Case cases[] = {
        {"picture", kTreePicture, QStringLiteral("scan2"), true,
         [&](const TreeModel& m) { EXPECT_EQ(objectNames(m), QStringLiteral("scan,mag,roads")); }},
        {"grid", kTreeGrid, QStringLiteral("mag"), true,
         [&](const TreeModel& m) { EXPECT_EQ(objectNames(m), QStringLiteral("scan,roads,scan2")); }},
        {"vector", kTreeVector, QStringLiteral("roads"), true,
         [&](const TreeModel& m) { EXPECT_EQ(objectNames(m), QStringLiteral("scan,mag,scan2")); }},
        {"strata-data folder", kTreeStrataData, {}, true,
         [](const TreeModel& m) {
             EXPECT_TRUE(m.plan->strataData.empty());
             EXPECT_FALSE(m.IsComputed()) << "measured points went: the result with them";
             EXPECT_EQ(m.section->strataData.size(), 1u) << "other layers keep theirs";
         }},
        {"stratum", kTreeStratumData, kClay, true,
         [](const TreeModel& m) {
             // Only the named stratum's entry goes from the map. Sand on the same plan has to keep
             // its own.
             EXPECT_EQ(m.plan->strataData.count(kClay), 0u);
             EXPECT_EQ(m.plan->strataData.count(kSand), 1u);
         }},
        {"occurrences", kTreeOccurrences, {}, true,
         [](const TreeModel& m) {
             // The stratum's entry itself stays. Only its occurrences are emptied, and the feature
             // line beside them is kept.
             EXPECT_TRUE(m.plan->strataData.at(kClay).occurrences.empty());
             EXPECT_EQ(m.plan->strataData.at(kClay).featureLines.size(), 1u);
         }},
        {"feature points", kTreeFeaturePoints, {}, true,
         [](const TreeModel& m) {
             EXPECT_TRUE(m.plan->strataData.at(kClay).featureLines.empty());
             EXPECT_EQ(m.plan->strataData.at(kClay).occurrences.size(), 1u);
         }},
        {"interfaces", kTreeInterfaces, {}, true,
         [](const TreeModel& m) {
             // Deleting the interfaces really removes the surfaces from the result, while the
             // codes and the block's place in the tree remain.
             EXPECT_TRUE(m.Result().interfaces.empty());
             EXPECT_EQ(m.Result().codes.size(), 8u) << "the lithology stays";
             EXPECT_TRUE(m.Is3DLayerListed(kTreeBlock));
         }},
        {"block", kTreeBlock, {}, true,
         [](const TreeModel& m) {
             // Deleting the block, by contrast, discards no computed data: it switches the display
             // off and takes the item out of the tree.
             EXPECT_FALSE(m.GetDisplayParam()->showBlock);
             EXPECT_EQ(m.Result().codes.size(), 8u);
             EXPECT_EQ(m.Result().interfaces.size(), 2u);
         }},
        {"plan", kTreePlan, {}, false, [](const TreeModel& m) { EXPECT_EQ(m.Get2DLayerCount(), 2); }},
        {"section", kTreeSection, {}, false, [](const TreeModel& m) { EXPECT_EQ(m.Get2DLayerCount(), 2); }},
        {"plans root", kTreePlansRoot, {}, false, [](const TreeModel& m) { EXPECT_EQ(m.Get2DLayerCount(), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeModel m;
        // Switched on first, so that the block row can see its delete switch it off. Writing
        // through this pointer does not call the handler, and the refused rows rely on that when
        // they expect a count of 0.
        m.GetDisplayParam()->showBlock = true;
        const QStandardItem* item = Item(m.tree, c.kind, c.text);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(m.DeleteTreeItem(*item), c.deleted);
        c.check(m);
        EXPECT_EQ(m.modified > 0, c.deleted);
        // Only rows with a text are searched again. Without one, an item of the same kind under
        // the section would be found, such as its strata-data folder after the plan's was deleted.
        if (c.deleted && !c.text.isEmpty())
            EXPECT_EQ(FindItem(m.tree, c.kind, c.text), nullptr) << "the refilled tree has no such item";
        // The 3-D layers differ from measured data: the model still counts as computed after they
        // go, and a second delete of the same layer reports that there was nothing left to remove.
        if (c.kind == kTreeInterfaces || c.kind == kTreeBlock) {
            EXPECT_FALSE(m.Is3DLayerListed(c.kind));
            EXPECT_EQ(FindItem(m.tree, c.kind), nullptr);
            EXPECT_TRUE(m.IsComputed());
            EXPECT_FALSE(m.Delete3DLayer(c.kind)) << "gone already";
        }
    }
}

TEST(GeoModelTreeOps, Deleted3DLayersStayGoneInTheFileAndComeBackWithTheNextCompute)
{
    TreeModel m;
    m.GetDisplayParam()->showBlock = true;
    ASSERT_TRUE(m.Delete3DLayer(kTreeInterfaces));
    ASSERT_TRUE(m.Delete3DLayer(kTreeBlock));
    // The root above the two layers is no layer itself and cannot be deleted.
    EXPECT_FALSE(m.Delete3DLayer(kTree3DRoot));

    // A plain model without the fixture's set-up, so the computed state and the missing layers it
    // reports can only come from the file.
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, Save(m)), CArchiveException::none);
    EXPECT_TRUE(back.IsComputed());
    EXPECT_FALSE(back.Is3DLayerListed(kTreeInterfaces));
    EXPECT_FALSE(back.Is3DLayerListed(kTreeBlock));

    // A new compute lists both layers again and brings the surfaces back, but it does not restore
    // showBlock, which the delete had switched off.
    ASSERT_TRUE(m.Compute());
    EXPECT_TRUE(m.Is3DLayerListed(kTreeInterfaces));
    EXPECT_TRUE(m.Is3DLayerListed(kTreeBlock));
    EXPECT_EQ(m.Result().interfaces.size(), 2u);
    EXPECT_NE(FindItem(m.tree, kTreeInterfaces), nullptr);
    EXPECT_NE(FindItem(m.tree, kTreeBlock), nullptr);
    EXPECT_FALSE(m.GetDisplayParam()->showBlock) << "switched off until shown again";
}

// Expansion is view state: it counts as a change worth saving, yet leaves the generation alone.
TEST(GeoModelTreeOps, ExpansionIsStoredByKind)
{
    struct Case {
        const char* what;
        int kind;
        QString text;
        bool expanded;
        std::function<bool(const TreeModel&)> stored;
    };
    const Case cases[] = {
        {"plan", kTreePlan, {}, false, [](const TreeModel& m) { return m.plan->expanded; }},
        {"section", kTreeSection, {}, false, [](const TreeModel& m) { return m.section->expanded; }},
        {"vector folder", kTreeVectors, {}, true, [](const TreeModel& m) { return m.plan->groupExpanded[2]; }},
        {"strata-data folder", kTreeStrataData, {}, false, [](const TreeModel& m) { return m.plan->strataExpanded; }},
        {"stratum", kTreeStratumData, kSand, true,
         [](const TreeModel& m) { return m.plan->strataData.at(kSand).expanded; }},
        {"interfaces", kTreeInterfaces, {}, false,
         [](const TreeModel& m) { return m.Is3DLayerExpanded(kTreeInterfaces); }},
        {"block", kTreeBlock, {}, false, [](const TreeModel& m) { return m.Is3DLayerExpanded(kTreeBlock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeModel m;
        const quint64 generation = m.Generation();
        const QStandardItem* item = FindItem(m.tree, c.kind, c.text);
        ASSERT_NE(item, nullptr);
        // Makes sure that the row asks for the opposite of the starting state. If a default
        // changed, the test would stop here rather than pass without testing anything.
        ASSERT_NE(c.stored(m), c.expanded);
        m.ApplyTreeExpanded(*item, c.expanded);
        EXPECT_EQ(c.stored(m), c.expanded);
        EXPECT_EQ(m.modified, 1);
        EXPECT_EQ(m.Generation(), generation);
        // The same item pointer is passed a second time, so ApplyTreeExpanded has to leave the
        // items in place and not refill the tree. The refresh further down is therefore asked for
        // explicitly.
        m.ApplyTreeExpanded(*item, c.expanded);
        EXPECT_EQ(m.modified, 1) << "the same state again changes nothing";
        m.RefreshTreeCtrl();
        EXPECT_EQ(FindItem(m.tree, c.kind, c.text)->data(kTreeExpandedRole).toBool(), c.expanded);
    }
}

// Covers the direct calls and the four tree events alike. A row says whether the result survives:
// flags, names, drawing objects and 3-D layers keep it, while removing measured points or a whole
// layer drops it, because the kernel worked from them.
TEST(GeoModelTreeOps, ModifiedHandlerFiresForEveryOperation)
{
    struct Case {
        const char* what;
        std::function<void(TreeModel&)> op;
        bool keepsResult; // a flag or name, not an input
    };
    const Case cases[] = {
        {"SetGLAllShow", [](TreeModel& m) { m.SetGLAllShow(m.plan, kObjectGrid, true); }, true},
        {"SetGLAllExpand", [](TreeModel& m) { m.SetGLAllExpand(m.plan, kObjectPicture, true); }, true},
        {"DeleteGLLayer", [](TreeModel& m) { EXPECT_TRUE(m.DeleteGLLayer(m.plan, 0)); }, true},
        {"DeleteStrataData", [](TreeModel& m) { EXPECT_TRUE(m.DeleteStrataData(m.plan, kSand)); }, false},
        {"DeleteStrataFeaturePoint", [](TreeModel& m) { EXPECT_TRUE(m.DeleteStrataFeaturePoint(m.plan, kClay)); },
         false},
        {"DeleteStrataOccurrencePoint",
         [](TreeModel& m) { EXPECT_TRUE(m.DeleteStrataOccurrencePoint(m.plan, kClay)); }, false},
        {"Rename2DLayer", [](TreeModel& m) { EXPECT_TRUE(m.Rename2DLayer(m.plan, QStringLiteral("Q"))); }, true},
        {"Delete2DLayer", [](TreeModel& m) { EXPECT_TRUE(m.Delete2DLayer(m.plan)); }, false},
        {"Rename3DLayer", [](TreeModel& m) { EXPECT_TRUE(m.Rename3DLayer(kTreeBlock, QStringLiteral("B"))); }, true},
        {"Delete3DLayer block", [](TreeModel& m) { EXPECT_TRUE(m.Delete3DLayer(kTreeBlock)); }, true},
        {"Delete3DLayer interfaces", [](TreeModel& m) { EXPECT_TRUE(m.Delete3DLayer(kTreeInterfaces)); }, true},
        {"SetInterfaceVisible", [](TreeModel& m) { m.SetInterfaceVisible(kSand, false); }, true},
        {"HideFeature", [](TreeModel& m) { m.plan->HideFeature(true); }, true},
        {"HideOccurrence", [](TreeModel& m) { m.section->HideOccurrence(true); }, true},
        {"check", [](TreeModel& m) { m.ApplyTreeCheck(*Item(m.tree, kTreeOccurrences), false); }, true},
        {"expand", [](TreeModel& m) { m.ApplyTreeExpanded(*FindItem(m.tree, kTreePictures), true); }, true},
        {"rename", [](TreeModel& m) { m.ApplyTreeRename(*FindItem(m.tree, kTreeVector), QStringLiteral("r")); },
         true},
        {"delete", [](TreeModel& m) { EXPECT_TRUE(m.DeleteTreeItem(*Item(m.tree, kTreeOccurrences))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeModel m;
        c.op(m);
        EXPECT_GT(m.modified, 0);
        // Compared with the flag rather than just tested for true, so that a measured-data delete
        // which keeps an outdated result fails as well.
        EXPECT_EQ(m.IsComputed(), c.keepsResult);
    }

    // Nothing to do: no call.
    TreeModel m;
    // The plan has four objects, 0 to 3, so 4 is the first index out of range.
    EXPECT_FALSE(m.DeleteGLLayer(m.plan, 4));
    EXPECT_FALSE(m.DeleteStrataData(m.plan, QStringLiteral("Granite")));
    // The section has data for Sand only, so there is no entry for Clay to empty.
    EXPECT_FALSE(m.DeleteStrataFeaturePoint(m.section, kClay));
    EXPECT_FALSE(m.DeleteStrataOccurrencePoint(m.section, kSand)) << "Sand has no occurrences there";
    // roads is already shown, and setting a flag to the value it has must not mark the model as
    // changed. SetInterfaceVisible for Sand below is the same case.
    m.SetGLAllShow(m.plan, kObjectVector, true);
    // All three folders start closed, so opening any of them would call the handler. That it stays
    // silent means 0 is not taken for one of the object kinds.
    m.SetGLAllExpand(m.plan, 0, true);
    m.SetInterfaceVisible(kSand, true);
    EXPECT_FALSE(m.Rename3DLayer(kTreeInterfaces, QStringLiteral(" ")));
    // A single interface is named after its stratum and is not one of the two 3-D layers that take
    // a name.
    EXPECT_FALSE(m.Rename3DLayer(kTreeInterface, QStringLiteral("x")));
    EXPECT_EQ(m.modified, 0);
}

// ---- the file ----------------------------------------------------------------

// The chunks after the record tag: tag, version, length, payload.
struct Chunk {
    std::uint32_t tag = 0;
    std::int32_t version = 0;
    QByteArray payload;
};
// The first letter sits in the lowest byte, giving 0x45455254, so a little-endian file shows the
// bytes as T, R, E, E. The shifts bind tighter than the ors, which is why no brackets are needed.
constexpr std::uint32_t kTreeTag = 'T' | 'R' << 8 | 'E' << 16 | 'E' << 24;

// Cuts a saved model into its chunks, so that a test can remove or replace one and put the file
// together again with JoinChunks. `start` must be the first byte after the record tag, or each
// header would be read from the wrong place.
std::vector<Chunk> SplitChunks(const QByteArray& file, qsizetype start)
{
    std::vector<Chunk> out;
    // A header takes 4 + 4 + 8 = 16 bytes. The loop ends when fewer are left, so a shorter
    // remainder is not turned into a chunk.
    for (qsizetype at = start; at + 16 <= file.size();) {
        Chunk c;
        std::int64_t length = 0;
        // Copied with memcpy because a chunk can start at any byte offset, where reading through a
        // cast pointer would not be allowed. The fields are taken in the machine's own byte order,
        // and JoinChunks writes them back in the same way.
        std::memcpy(&c.tag, file.constData() + at, 4);
        std::memcpy(&c.version, file.constData() + at + 4, 4);
        std::memcpy(&length, file.constData() + at + 8, 8);
        c.payload = file.mid(at + 16, qsizetype(length));
        // Steps over header and payload together. A payload of 20 bytes, for example, puts the
        // next header 36 bytes further on.
        at += 16 + qsizetype(length);
        out.push_back(c);
    }
    return out;
}

QByteArray JoinChunks(const QByteArray& head, const std::vector<Chunk>& chunks)
{
    QByteArray b = head;
    for (const Chunk& c : chunks) {
        // The length is worked out from the payload and not kept from the original, so a test may
        // swap in a payload of another size and still get a consistent header.
        const std::int64_t length = c.payload.size();
        b.append(reinterpret_cast<const char*>(&c.tag), 4);
        b.append(reinterpret_cast<const char*>(&c.version), 4);
        b.append(reinterpret_cast<const char*>(&length), 8);
        b.append(c.payload);
    }
    return b;
}

// Lets the archive itself write the tag, so the tests need not know how a string is encoded. The
// size of these bytes is the offset of the first chunk.
QByteArray RecordTag()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << QStringLiteral("ZrGeoModel_1.0.0");
    // The archive may still hold the string in its own buffer, so it is flushed before the bytes
    // are handed back.
    ar.Flush();
    return bytes;
}

// Every flag away from its default.
void SetEveryFlag(TreeModel& m)
{
    m.plan->expanded = false;
    // Index 1 keeps its default on purpose: with a pattern of on, off, on, a reader that mixed up
    // the folders would be noticed.
    m.plan->groupExpanded[0] = m.plan->groupExpanded[2] = true;
    m.plan->strataVisible = false;
    m.plan->strataExpanded = false;
    // This is the layer's own switch. The per-stratum flags of the same sort are set separately
    // below, because both levels are stored.
    m.plan->HideFeature(true);
    m.section->HideOccurrence(true);
    GMStrataData& clay = m.plan->strataData[kClay];
    clay.visible = false;
    clay.expanded = true;
    clay.hideFeatures = true;
    m.section->strataData[kSand].hideOccurrences = true;
    m.Rename3DLayer(kTreeInterfaces, QStringLiteral("Faces"));
    m.ApplyTreeExpanded(*FindItem(m.tree, kTreeBlock), false);
    m.SetInterfaceVisible(kClay, false);
    // No interface has this name. The model keeps hidden names as a list of its own, so the file
    // has to carry one that matches nothing at present. With Clay it forms the two-name list at
    // the end of the tree chunk.
    m.SetInterfaceVisible(QStringLiteral("Gone"), false);
    // Has to come after the expansion change above, which needs the block's item: once the block
    // is deleted the tree has no such item and FindItem returns null.
    m.Delete3DLayer(kTreeBlock);
}

TEST(GeoModelTreeOps, FlagsSurviveSaveAndLoad)
{
    TreeModel m;
    SetEveryFlag(m);
    const QByteArray bytes = Save(m);
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, bytes), CArchiveException::none);
    // Saving the loaded model has to give the same bytes again, which covers stored values that
    // have no line of their own below.
    EXPECT_EQ(Save(back), bytes);
    // The loaded model has layer objects of its own, so the layers are matched by id. The pointers
    // in `m` say nothing about `back`.
    const C2DGMLayer* plan = back.Get2DLayerByID(m.plan->id);
    const C2DGMLayer* section = back.Get2DLayerByID(m.section->id);
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(plan->expanded);
    // Flags that SetEveryFlag left alone are checked next to the changed ones, so a value that
    // strayed to the neighbouring layer or field would show up.
    EXPECT_TRUE(section->expanded);
    EXPECT_TRUE(plan->groupExpanded[0]);
    EXPECT_FALSE(plan->groupExpanded[1]);
    EXPECT_TRUE(plan->groupExpanded[2]);
    EXPECT_FALSE(plan->strataVisible);
    EXPECT_FALSE(plan->strataExpanded);
    EXPECT_TRUE(plan->IsHideFeature());
    EXPECT_FALSE(plan->IsHideOccurrence());
    EXPECT_TRUE(section->IsHideOccurrence());
    const GMStrataData& clay = plan->strataData.at(kClay);
    EXPECT_FALSE(clay.visible);
    EXPECT_TRUE(clay.expanded);
    EXPECT_TRUE(clay.hideFeatures);
    EXPECT_FALSE(clay.hideOccurrences);
    EXPECT_TRUE(plan->strataData.at(kSand).visible);
    EXPECT_TRUE(section->strataData.at(kSand).hideOccurrences);
    EXPECT_EQ(back.Get3DLayerName(kTreeInterfaces), QStringLiteral("Faces"));
    EXPECT_EQ(back.Get3DLayerName(kTreeBlock), QStringLiteral("Lithology Block"));
    EXPECT_TRUE(back.Is3DLayerExpanded(kTreeInterfaces));
    EXPECT_FALSE(back.Is3DLayerExpanded(kTreeBlock));
    EXPECT_FALSE(back.IsInterfaceVisible(kClay));
    EXPECT_FALSE(back.IsInterfaceVisible(QStringLiteral("Gone"))) << "kept for a compute that makes it again";
    EXPECT_TRUE(back.IsInterfaceVisible(kSand));
    EXPECT_TRUE(back.Is3DLayerListed(kTreeInterfaces));
    EXPECT_FALSE(back.Is3DLayerListed(kTreeBlock));
}

TEST(GeoModelTreeOps, AFileWithoutTheTreeChunkReadsWithDefaults)
{
    // The reference for the last check: the same model with its flags untouched. Once the tree
    // chunk is gone, the changed model has to load as this one, which shows that the changed flags
    // are kept in that chunk and nowhere else.
    TreeModel plain;
    const QByteArray plainBytes = Save(plain);
    TreeModel m;
    SetEveryFlag(m);
    const QByteArray head = RecordTag();
    std::vector<Chunk> chunks = SplitChunks(Save(m), head.size());
    const auto before = chunks.size();
    std::erase_if(chunks, [](const Chunk& c) { return c.tag == kTreeTag; });
    // Exactly one chunk has to go. If the tag matched nothing, the test would read a complete file
    // and prove nothing.
    ASSERT_EQ(chunks.size() + 1, before);

    ZrGeoModelBase back;
    // Fails the test the moment loading reports a change, since a model that has just been opened
    // must not count as modified.
    back.SetModifiedHandler([] { ADD_FAILURE() << "loading is no change"; });
    ASSERT_EQ(Load(back, JoinChunks(head, chunks)), CArchiveException::none);
    const C2DGMLayer* plan = back.Get2DLayerByID(m.plan->id);
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(plan->expanded);
    EXPECT_TRUE(plan->strataVisible);
    EXPECT_FALSE(plan->IsHideFeature());
    EXPECT_TRUE(plan->strataData.at(kClay).visible);
    EXPECT_FALSE(plan->strataData.at(kClay).hideFeatures);
    EXPECT_TRUE(back.IsInterfaceVisible(kClay));
    EXPECT_TRUE(back.Is3DLayerListed(kTreeBlock));
    EXPECT_EQ(back.Get3DLayerName(kTreeInterfaces), QStringLiteral("Interfaces"));
    // Apart from its flags the model is the one written.
    EXPECT_EQ(Save(back), plainBytes);
}

TEST(GeoModelTreeOps, TreeChunkOfUnknownLayersAndStrataIsPassedOver)
{
    // Flags of a layer id the file does not hold, and of a stratum the
    // layer has no data of, as another writer might leave them.
    TreeModel m;
    const QByteArray head = RecordTag();
    std::vector<Chunk> chunks = SplitChunks(Save(m), head.size());
    QByteArray payload;
    {
        QBuffer buffer(&payload);
        buffer.open(QIODevice::WriteOnly);
        CArchive a(&buffer, CArchive::store);
        // Written by hand in the chunk's layout: the number of layers, then for each its id, eight
        // flags and a stratum count, followed by a name and four flags for each stratum. After the
        // layers come two names, four flags and the number of hidden interface names.
        a << std::int32_t(2);
        // The unknown layer comes first on purpose. The reader has to take in its whole record,
        // flags and count included, or the plan's record after it would be read from the wrong
        // place.
        a << std::int32_t(999) << false << true << true << true << false << false << true << true << std::int32_t(0);
        a << std::int32_t(m.plan->id) << false << false << false << false << true << true << false << false
          << std::int32_t(2);
        // The unknown stratum also stands before a known one, so Sand's flags arrive only if
        // Granite's four are read and dropped.
        a << QStringLiteral("Granite") << false << false << true << true;
        a << kSand << false << true << false << false;
        a << QString() << QString() << true << true << false << false << std::int32_t(0);
        // Flushed inside the block, so the payload is complete, and archive and buffer are gone,
        // before it is put into the chunk.
        a.Flush();
    }
    for (Chunk& c : chunks)
        if (c.tag == kTreeTag)
            c.payload = payload;
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, JoinChunks(head, chunks)), CArchiveException::none);
    const C2DGMLayer* plan = back.Get2DLayerByID(m.plan->id);
    ASSERT_NE(plan, nullptr);
    EXPECT_FALSE(plan->expanded);
    EXPECT_EQ(plan->strataData.count(QStringLiteral("Granite")), 0u) << "no data made up for the flags";
    EXPECT_FALSE(plan->strataData.at(kSand).visible);
    EXPECT_TRUE(plan->strataData.at(kSand).expanded);
    // Clay has no record in this chunk and keeps its default. Flags are applied to the strata that
    // are named and do not reset the others.
    EXPECT_TRUE(plan->strataData.at(kClay).visible);
    EXPECT_EQ(back.Get2DLayerCount(), 2);
}

// Each damaged chunk sits in an otherwise intact file. Because JoinChunks writes a matching
// length, the chunk header is right and the fault has to be found while the payload is read.
TEST(GeoModelTreeOps, DamagedTreeChunkIsRefusedAndChangesNothing)
{
    TreeModel source;
    SetEveryFlag(source);
    const QByteArray head = RecordTag();
    const std::vector<Chunk> good = SplitChunks(Save(source), head.size());
    const auto treeOf = [&]() -> QByteArray {
        for (const Chunk& c : good)
            if (c.tag == kTreeTag)
                return c.payload;
        return {};
    };
    const QByteArray tree = treeOf();
    ASSERT_FALSE(tree.isEmpty());
    // Overwrites four bytes in a copy of the chunk and keeps its size, so a forged count is the
    // only thing wrong. The value goes in with the machine's own byte order, like the chunk
    // headers.
    const auto withInt = [&](qsizetype at, std::int32_t v) {
        QByteArray b = tree;
        b.replace(at, 4, QByteArray(reinterpret_cast<const char*>(&v), 4));
        return b;
    };
    // The plan's entry: count (4), id (4), eight flags, strata count at 16.
    struct Case {
        const char* what;
        QByteArray payload;
    };
    // The hidden-name count is found from the end: "Clay" and "Gone" take 5 bytes each, one more
    // than their letters, so the count begins 2 * 5 + 4 = 14 bytes before the end. Cutting off 3
    // bytes ends the chunk in the middle of "Gone", and the two added zeros check that the payload
    // has to be used up exactly.
    const Case cases[] = {
        {"a layer count beyond the chunk", withInt(0, 0x7FFFFFFF)},
        {"a negative layer count", withInt(0, -1)},
        {"a strata count beyond the chunk", withInt(16, 100000)},
        // The chunk ends with the count and the names "Clay" and "Gone".
        {"a hidden-name count beyond the chunk", withInt(tree.size() - 2 * 5 - 4, 1 << 30)},
        {"cut short", tree.left(tree.size() - 3)},
        {"bytes left over", tree + QByteArray(2, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the intact chunks for each case, so only one kind of damage is present
        // at a time.
        std::vector<Chunk> chunks = good;
        for (Chunk& ch : chunks)
            if (ch.tag == kTreeTag)
                ch.payload = c.payload;
        TreeModel target;
        const QByteArray before = Save(target);
        // Remembered to show that the failed load kept the very same layer object. Equal bytes
        // alone would also be satisfied by a layer that was thrown away and rebuilt, which would
        // leave outside pointers dangling.
        C2DGMLayer* plan = target.plan;
        EXPECT_NE(Load(target, JoinChunks(head, chunks)), CArchiveException::none);
        EXPECT_EQ(Save(target), before) << "the model is as it was";
        EXPECT_EQ(target.Get2DLayer(0), plan);
        EXPECT_EQ(target.modified, 0);
    }
}

} // namespace gm_tree_ops_test
