/*
 * Checks how a list of section jobs becomes views and layers on a page. Each job carries callbacks
 * that read data, make a layer, place it and give its extent; the build chooses free view names,
 * calls them and gathers what was placed and what failed. The fixture swaps in a runner that works
 * on the calling thread or reports a cancel, while the last test keeps the default runner to check
 * the threads. Tests compare snapshots of view names and layers taken before a run, after it, and
 * after undo and redo.
 */
#include "section/dialogs/SectionLayerBuild.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "section/layers/SectionLayerSupport.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;
using zr::section::SectionLayerBuild;
using zr::section::SectionLayerJob;
using zr::section::SectionTarget;

namespace {

// A page with a top-level view named "Section Grid" that already holds a
// section, so that a new run must choose other names.
struct BuildFixture : ::testing::Test {
    // A fresh page for each test, as the framework builds a new fixture object every time. Its
    // history is still empty after SetUp, so tests can compare record counts with plain numbers.
    ZrSecBasemap page;

    void SetUp() override
    {
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // The returned id is the parent for the section view below; -1 stands for the top level.
        const int group = page.FindOrAddView("Section Grid", -1, D2DBox(0, 30, 0, 20), 3, 3);
        const int map = page.FindOrAddView("section grid_l1", group, D2DBox(0, 30, 0, 20), 4, 5);
        page.AddGroup("old", std::make_unique<CBaseGroup>(), "section grid_l1", map, true);
    }

    // Every view name, with its parent's name, in page order.
    std::vector<std::string> ViewNames() const
    {
        // The parent is found by id. A top-level view has no match and appears without a prefix,
        // such as "Section Grid", while its section reads "Section Grid/section grid_l1".
        std::vector<std::string> names;
        for (const ParentName& v : page.Views()) {
            const ParentName* parent = nullptr;
            for (const ParentName& p : page.Views()) {
                if (p.nId == v.nParentId)
                    parent = &p;
            }
            names.push_back((parent ? parent->strName + "/" : QString()).toStdString() + v.strName.toStdString());
        }
        return names;
    }

    std::vector<std::string> LayerKeys() const
    {
        // The view id is part of the key, so undo and redo must bring back the same ids, not just
        // the names. Sorting keeps the drawing order out of the comparison.
        std::vector<std::string> keys;
        for (const CBaseGroup* g : page.GroupsInDrawOrder())
            keys.push_back(QString("%1@%2").arg(g->GetName()).arg(g->GetViewId()).toStdString());
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    static SectionLayerJob Job(const QString& line, bool placeOk = true, bool readOk = true)
    {
        // The flags choose the step that fails: readOk false stops the job at reading, placeOk
        // false only once a layer exists. The callbacks capture them by value because they run
        // after this function has returned.
        SectionLayerJob job;
        job.lineName = line;
        job.groupName = "Section Grid";
        job.mapName = "Section Grid_" + line;
        job.read = [readOk](ZrDataBase*, QString& why) {
            if (!readOk)
                why = "no depth array";
            return readOk;
        };
        job.makeLayer = [] { return std::make_unique<CBaseGroup>(); };
        job.place = [placeOk](CBaseGroup&, ZrSecBasemap&, QString& why) {
            if (!placeOk)
                why = "gridding failed";
            return placeOk;
        };
        // The fixed extent behind the 11.0 and 8.0 expected of the views in the first test.
        job.layerRect = [](const CBaseGroup&) { return D2DBox(1.0, 11.0, 2.0, 8.0); };
        return job;
    }

    zr::section::SectionBuildOutcome Run(std::vector<SectionLayerJob> jobs, SectionTarget target = SectionTarget::CurrentMap,
                                         int viewId = -1, bool cancel = false)
    {
        // There is no database here; the read callbacks of Job ignore the pointer they get.
        SectionLayerBuild build(nullptr, page, nullptr);
        build.SetTarget(target, viewId);
        build.SetReportFailures(false);
        // Returning false without calling work is how a runner reports a cancelled run. Otherwise
        // the work runs at once on this thread, which keeps these tests free of timing.
        build.SetRunner([cancel](const std::function<void()>& work) {
            if (cancel)
                return false;
            work();
            return true;
        });
        return build.Run(jobs);
    }
};

} // namespace

// Builds two lines in one run and follows both through naming, view extents, undo and redo.
TEST_F(BuildFixture, LinesGetSuffixedGroupsAndOneUndoStep)
{
    const auto before = ViewNames();
    const auto beforeLayers = LayerKeys();
    const auto outcome = Run({Job("L2"), Job("L3")});
    EXPECT_EQ(outcome.placed, 2);
    EXPECT_TRUE(outcome.failures.isEmpty());
    // "Section Grid" is taken, so the first line gets "Section Grid_1". The second starts from
    // that name, not from the original, and so becomes "Section Grid_1_1" instead of "Section
    // Grid_2".
    EXPECT_EQ(outcome.groupName, "Section Grid_1_1");
    auto after = ViewNames();
    // Two groups and two sections. Asserted because the lines below index back from the end.
    ASSERT_EQ(after.size(), before.size() + 4);
    EXPECT_EQ(after[after.size() - 4], "Section Grid_1");
    EXPECT_EQ(after[after.size() - 3], "Section Grid_1/Section Grid_L2");
    EXPECT_EQ(after[after.size() - 2], "Section Grid_1_1");
    EXPECT_EQ(after[after.size() - 1], "Section Grid_1_1/Section Grid_L3");
    // The only section of its group takes the layer's extent, and so does its group.
    const ParentName* map = page.FindView("Section Grid_L2", page.FindView("Section Grid_1", -1)->nId);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->rcView.xmax, 11.0);
    EXPECT_EQ(page.FindView("Section Grid_1", -1)->rcView.ymax, 8.0);

    auto* history = page.GetHistory();
    // Four views and two layers share one record, so a single Undo must take all of them away.
    ASSERT_EQ(history->GetCount(), 1);
    const auto built = ViewNames();
    const auto builtLayers = LayerKeys();
    history->Undo();
    EXPECT_EQ(ViewNames(), before);
    EXPECT_EQ(LayerKeys(), beforeLayers);
    history->Redo();
    EXPECT_EQ(ViewNames(), built);
    EXPECT_EQ(LayerKeys(), builtLayers);
}

// L1 fails while reading and L2 while placing; L3 must still be built. Each failure reads as line
// name, colon and the reason its callback wrote.
TEST_F(BuildFixture, FailedLineLeavesNothingAndIsNamed)
{
    const auto before = ViewNames();
    const auto outcome = Run({Job("L1", true, false), Job("L2", false), Job("L3")});
    EXPECT_EQ(outcome.placed, 1);
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_EQ(outcome.failures[0], "L1: no depth array");
    EXPECT_EQ(outcome.failures[1], "L2: gridding failed");
    EXPECT_TRUE(zr::section::SectionBuildFailureText(outcome.failures).contains("L2: gridding failed"));
    // Only line 3's group and view were added; it took the first free name.
    auto after = ViewNames();
    // One group and one section: neither failed line may leave an empty view behind or use up a
    // name.
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after.back(), "Section Grid_1/Section Grid_L3");
    ASSERT_EQ(page.GetHistory()->GetCount(), 1);
    page.GetHistory()->Undo();
    EXPECT_EQ(ViewNames(), before);
}

// Covers a run cancelled before any work and a run whose only job fails. Neither may leave a
// history record, as that would be an undo step that does nothing.
TEST_F(BuildFixture, CancelledOrWhollyFailedRunChangesNothing)
{
    const auto before = ViewNames();
    const auto beforeLayers = LayerKeys();
    auto outcome = Run({Job("L1"), Job("L2")}, SectionTarget::CurrentMap, -1, true);
    EXPECT_TRUE(outcome.cancelled);
    outcome = Run({Job("L1", false)});
    EXPECT_EQ(outcome.placed, 0);
    EXPECT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(ViewNames(), before);
    EXPECT_EQ(LayerKeys(), beforeLayers);
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
}

// Runs a job whose names match existing views except for case, so the old layer is replaced
// instead of new views being added.
TEST_F(BuildFixture, ReplacingAViewsLayersIsOneStep)
{
    // Names differing only in case reach the existing group and section.
    SectionLayerJob job = Job("L1");
    job.groupName = "section grid";
    job.mapName = "Section Grid_L1";
    const int group = page.FindView("Section Grid", -1)->nId;
    // "section grid" is not taken exactly, so the group keeps its name and
    // FindOrAddView (any case) gives the existing group and section.
    const auto before = LayerKeys();
    const auto outcome = Run({job});
    EXPECT_EQ(outcome.placed, 1);
    // Found under its old spelling and parent, which shows that the existing view was kept and not
    // made anew.
    const int map = page.FindView("section grid_l1", group)->nId;
    std::vector<CBaseGroup*> layers;
    page.GetViewGroups(map, layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->GetName(), "section grid_l1"); // the view's name
    const auto replaced = LayerKeys();
    EXPECT_NE(replaced, before);

    auto* history = page.GetHistory();
    ASSERT_EQ(history->GetCount(), 1);
    history->Undo();
    // The vector is used again without clearing: GetViewGroups replaces its contents, or the size
    // would grow past 1.
    page.GetViewGroups(map, layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->GetName(), "old");
    history->Redo();
    EXPECT_EQ(LayerKeys(), replaced);
    page.GetViewGroups(map, layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->GetName(), "section grid_l1");
}

// With a target view the job's group name is not used: both sections go under the given id, and a
// repeated name gets a suffix.
TEST_F(BuildFixture, AddToViewPutsEverySectionUnderThatView)
{
    const int group = page.FindView("Section Grid", -1)->nId;
    const auto before = ViewNames();
    const auto outcome = Run({Job("L2"), Job("L2")}, SectionTarget::AddToView, group);
    EXPECT_EQ(outcome.placed, 2);
    auto after = ViewNames();
    // Two sections and no new group. Both jobs ask for "Section Grid_L2", so the second becomes
    // "Section Grid_L2_1".
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[after.size() - 2], "Section Grid/Section Grid_L2");
    EXPECT_EQ(after[after.size() - 1], "Section Grid/Section Grid_L2_1");
    page.GetHistory()->Undo();
    EXPECT_EQ(ViewNames(), before);

    // A view that has gone is named as the failure.
    const auto gone = Run({Job("L3")}, SectionTarget::AddToView, 999);
    // No view has id 999, so the job is counted as a failure rather than placed elsewhere.
    EXPECT_EQ(gone.placed, 0);
    EXPECT_EQ(gone.failures.size(), 1);
}

TEST(SectionLayerBuildNames, FreeViewNameCountsUp)
{
    ZrSecBasemap page;
    page.FindOrAddView("A", -1, D2DBox(0, 1, 0, 1), 3, 3);
    page.FindOrAddView("A_1", -1, D2DBox(0, 1, 0, 1), 3, 3);
    EXPECT_EQ(zr::section::FreeSectionViewName(page, "A", -1), "A_2");
    EXPECT_EQ(zr::section::FreeSectionViewName(page, "a", -1), "a"); // exact names only
    // Names only clash under the same parent. Nothing lies under 5, so "A" is free there.
    EXPECT_EQ(zr::section::FreeSectionViewName(page, "A", 5), "A");
}

// Sets no runner, so the build uses its own. Reading must leave the interface thread, while
// placing, which changes the page, must stay on it.
TEST(SectionLayerBuildThreads, ReadsOnAWorkerAndPlacesOnTheInterfaceThread)
{
    ZrDataBase db;
    db.AddChannel("X", ZR_STYLE_NUMERIC);
    db.AddLine(5, "L", "1");
    ZrSecBasemap page;
    *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
    // The application object lives on the interface thread, so its thread is the one to compare
    // with.
    QThread* ui = QCoreApplication::instance()->thread();
    // Both flags start false, so a callback that is never called fails the test as well.
    bool readOnWorker = false;
    bool placedOnUi = false;
    ZrDataBase* seen = nullptr;
    std::vector<SectionLayerJob> jobs(1);
    jobs[0].lineName = "L1";
    jobs[0].groupName = "Section Grid";
    jobs[0].mapName = "Section Grid_L1";
    jobs[0].read = [&](ZrDataBase* d, QString&) {
        readOnWorker = QThread::currentThread() != ui;
        seen = d;
        return true;
    };
    jobs[0].makeLayer = [] { return std::make_unique<CBaseGroup>(); };
    jobs[0].place = [&](CBaseGroup&, ZrSecBasemap&, QString&) {
        placedOnUi = QThread::currentThread() == ui;
        return true;
    };
    // This job sets no layerRect and the build no target; the run has to place the layer without
    // them.
    SectionLayerBuild build(nullptr, page, &db);
    build.SetReportFailures(false);
    const auto outcome = build.Run(jobs);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.placed, 1);
    EXPECT_TRUE(readOnWorker);
    EXPECT_TRUE(placedOnUi);
    EXPECT_EQ(seen, &db);
    EXPECT_EQ(db.GetLineCount(), 1); // a reading run leaves the database alone
}
