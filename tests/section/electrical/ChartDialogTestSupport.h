#pragma once
// What the sounding-chart dialogs' tests share: a runner that does the
// reading at once, the current and new maps a creation dialog builds into,
// stand-in builders, the A4 pages the real builders lay out on, and the
// look-ups and comparisons of the charts found on a page.
#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/SectionLayerTypes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace charttest {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;

// Runs the dialogs' reading half at once on the calling thread.
inline std::function<bool(const std::function<void()>&)> Inline()
{
    return [](const std::function<void()>& work) {
        work();
        return true;
    };
}

// "Current" builds on `current`; "New" on `fresh`, or finds no map when it
// is null.
inline zr::section::SectionBuildTargets PageTargets(ZrSecBasemap* current, ZrSecBasemap* fresh)
{
    zr::section::SectionBuildTargets targets;
    targets.current = [current](bool) -> std::optional<zr::section::SectionBuildTarget> {
        return zr::section::SectionBuildTarget{nullptr, current, {}};
    };
    targets.newMap = [fresh]() -> std::optional<zr::section::SectionBuildTarget> {
        if (!fresh)
            return std::nullopt;
        return zr::section::SectionBuildTarget{nullptr, fresh, {}};
    };
    return targets;
}

// A creation dialog aimed at the two maps, reading at once, opened.
template <class Dialog>
std::unique_ptr<Dialog> OpenCreation(ZrDataBase* db, ZrSecBasemap* current, ZrSecBasemap* fresh)
{
    auto d = std::make_unique<Dialog>(db);
    d->SetTargets(PageTargets(current, fresh));
    d->SetRunner(Inline());
    d->OnInitDialog();
    return d;
}

// A properties dialog on `chart` with the open databases, reading at once,
// opened.
template <class Dialog, class Chart>
std::unique_ptr<Dialog> OpenProperties(Chart* chart, std::vector<ZrDataBase*> databases)
{
    auto d = std::make_unique<Dialog>();
    d->SetOpenDatabases(std::move(databases));
    d->SetRunner(Inline());
    d->m_pGroup = chart;
    d->OnInitDialog();
    return d;
}

// Stands in for a chart builder: a layer of one point placed as it is, laid
// out in `width` x `height` from the corner of the frame it was given.
inline zr::section::SectionLayerJob StubChartJob(const D2DBox& frame, double width, double height)
{
    zr::section::SectionLayerJob job;
    job.makeLayer = [] {
        auto layer = std::make_unique<CBaseGroup>();
        layer->AddPoint(std::make_unique<zr::model::D2PointFeature>());
        return layer;
    };
    job.place = [](CBaseGroup&, ZrSecBasemap&, QString&) { return true; };
    job.layerRect = [frame, width, height](const CBaseGroup&) {
        return D2DBox(frame.xmin, frame.xmin + width, frame.ymin, frame.ymin + height);
    };
    return job;
}

// Stands in for a chart rebuild: `write` puts the dialog's settings into the
// chart, and the rebuild itself succeeds without drawing anything.
template <class Chart, class Settings, class Write>
zr::section::SectionPropertyJob WritingPropertyJob(const Settings& s, const QString& newName, Write write)
{
    zr::section::SectionPropertyJob job;
    job.newName = newName;
    job.write = [s, write](CBaseGroup& layer) {
        if (auto* chart = dynamic_cast<Chart*>(&layer))
            write(*chart, s, false);
    };
    job.rebuild = [](CBaseGroup&, ZrSecBasemap&, QString&) { return true; };
    return job;
}

inline void ExpectSameBox(const D2DBox& a, const D2DBox& b)
{
    EXPECT_DOUBLE_EQ(a.xmin, b.xmin);
    EXPECT_DOUBLE_EQ(a.xmax, b.xmax);
    EXPECT_DOUBLE_EQ(a.ymin, b.ymin);
    EXPECT_DOUBLE_EQ(a.ymax, b.ymax);
}

// Paper 29.7 x 21 cm with the given margins and the main view over the
// printable part; returns the main view's id.
inline int SetA4Paper(ZrSecBasemap& map, double left, double right, double top, double bottom)
{
    zr::model::PageSetupParam paper;
    paper.dWidth = 29.7;
    paper.dHeight = 21.0;
    paper.dLeftMargin = left;
    paper.dRightMargin = right;
    paper.dTopMargin = top;
    paper.dBottomMargin = bottom;
    map.SetPageSetup(paper);
    const D2DBox printable(left, paper.dWidth - right, top, paper.dHeight - bottom);
    map.SetPageRect(printable);
    return map.FindOrAddView("Main", -1, printable, zr::model::kViewKindMain, zr::model::kSecTreeImageMain);
}

// A new section map's paper: A4 with margins of 1 cm (2 cm at the top), one
// map unit a centimetre.
inline void SetNewMapPaper(ZrSecBasemap& map)
{
    map.SetScale(1.0, 1.0);
    SetA4Paper(map, 1.0, 1.0, 2.0, 1.0);
}

// A chart built into the new map `fresh` set up by SetA4Paper with these
// margins: the paper is `chart` plus the margins, and the main view, the
// group view `groupTitle` and the chart's view `mapName` in it span `chart`.
inline void ExpectNewMapFitsTheChart(ZrSecBasemap& fresh, int mainView, const QString& groupTitle,
                                     const QString& mapName, const D2DBox& chart, double left, double right,
                                     double top, double bottom)
{
    const zr::model::PageSetupParam& fitted = fresh.GetPageSetup();
    EXPECT_DOUBLE_EQ(fitted.dWidth, left + right + (chart.xmax - chart.xmin));
    EXPECT_DOUBLE_EQ(fitted.dHeight, top + bottom + (chart.ymax - chart.ymin));
    EXPECT_DOUBLE_EQ(fitted.dLeftMargin, left);
    const zr::model::ParentName* group = fresh.FindView(groupTitle, -1);
    ASSERT_NE(group, nullptr);
    const zr::model::ParentName* view = fresh.FindView(mapName, group->nId);
    ASSERT_NE(view, nullptr);
    for (const D2DBox& r : {fresh.GetViewById(mainView)->rcView, group->rcView, view->rcView})
        ExpectSameBox(r, chart);
}

// Every layer of type Chart in any view of the map, in view order.
template <class Chart>
std::vector<Chart*> Charts(ZrSecBasemap& map)
{
    std::vector<Chart*> found;
    for (int v = 0; v < map.GetViewCount(); ++v) {
        std::vector<CBaseGroup*> layers;
        map.GetViewGroups(map.GetViewAt(v).nId, layers);
        for (CBaseGroup* layer : layers) {
            if (auto* chart = dynamic_cast<Chart*>(layer))
                found.push_back(chart);
        }
    }
    return found;
}

// The map's one chart of type Chart (null when there is none; more than one
// fails the test).
template <class Chart>
Chart* OnlyChart(ZrSecBasemap& map)
{
    const std::vector<Chart*> found = Charts<Chart>(map);
    EXPECT_LE(found.size(), 1u);
    return found.empty() ? nullptr : found.back();
}

// A chart built into a new A4 map: laid out from the printable corner, the
// paper is its frame plus the margins, and its view ends where it does.
inline void ExpectNewMapIsTheChartPlusTheMargins(ZrSecBasemap& fresh, const D2DBox& frame, int viewId)
{
    ASSERT_FALSE(frame.IsEmpty());
    EXPECT_DOUBLE_EQ(frame.xmin, 1.0);
    EXPECT_DOUBLE_EQ(frame.ymin, 2.0);
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dWidth, 2.0 + (frame.xmax - frame.xmin));
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dHeight, 3.0 + (frame.ymax - frame.ymin));
    EXPECT_DOUBLE_EQ(fresh.GetViewById(viewId)->rcView.xmax, frame.xmax);
}

// The decay database of DecayDialogTestSupport.h in a folder of the test's
// own and the page a dialog builds on, in English; afterwards the dialog
// runner is put back.
class ChartPageTest : public ::testing::Test {
protected:
    void SetUpDatabase()
    {
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
    }
    void TearDown() override { zr::ZrModalDialog::SetRunner({}); }

    QTemporaryDir dir;
    decaytest::DecayDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    zr::ZrScriptedUi scripted;
};

// For creation dialogs with a stand-in builder: a 30 x 20 page to build on
// through "Current", and `fresh` for "New".
class ChartCreationTest : public ChartPageTest {
protected:
    void SetUpPage()
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDatabase());
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
    }

    ZrSecBasemap fresh;
};

// With the real chart builders: `page` and `fresh` on a new map's paper; a
// creation dialog aimed at them builds through "Current" into `page` and
// through "New" into `fresh`.
class ChartBuildFlowTest : public ChartPageTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDatabase());
        zr::section::RegisterSectionLayerGroupTypes();
        SetNewMapPaper(page);
        SetNewMapPaper(fresh);
    }

    template <class Dialog>
    std::unique_ptr<Dialog> OpenCreation()
    {
        return charttest::OpenCreation<Dialog>(&db, &page, &fresh);
    }

    // The chart's properties dialog on this database, Apply pressed with
    // nothing changed.
    template <class Dialog, class Chart>
    std::unique_ptr<Dialog> ApplyUnchanged(Chart* chart)
    {
        auto properties = OpenProperties<Dialog>(chart, {&db});
        properties->OnApply();
        return properties;
    }

    ZrSecBasemap fresh;
};

// For the properties dialogs with their rebuild stood in for: a page holding
// a group view with one view "Chart", and a second database `other`. A
// fixture calls SetUpPage with its group view's title.
class ChartPropertyTest : public ChartPageTest {
protected:
    void SetUpPage(const QString& groupTitle)
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDatabase());
        zr::section::RegisterSectionLayerGroupTypes();
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        group = page.FindOrAddView(groupTitle, -1, D2DBox(1, 21, 1, 11), 3, 3);
        view = page.FindOrAddView("Chart", group, D2DBox(1, 21, 1, 11), 4, 5);
    }

    // The properties dialog on `chart`, with `other` open before the
    // chart's own database.
    template <class Dialog, class Chart>
    std::unique_ptr<Dialog> OpenDialog(Chart* chart)
    {
        return OpenProperties<Dialog>(chart, {&other, &db});
    }

    ZrDataBase other;
    int group = -1;
    int view = -1;
};

} // namespace charttest
