// Creation of the pseudo-3-D map on a headless section page: names, frame,
// legend, colour classes, undo, cancel and refusals.
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/CSectionLegend.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DCreate.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/Pseudo3DProjection.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zr::pseudo3d;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;

namespace {

// Row i is (10i, 255 - 10i, i), so the colours differ from each other and remain within 0 to 255
// for up to 25 rows. Zero colours leaves the header alone.
void WriteP3dTemplate(const QString& path, int colours, const char* header = "Red Green Blue")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header);
    f.write("\n");
    for (int i = 0; i < colours; ++i)
        f.write(QStringLiteral("%1 %2 %3\n").arg(i * 10).arg(255 - i * 10).arg(i).toLatin1());
}

// Sets only place and text; font and the other fields keep their defaults.
SectionLabel P3dTestLabel(double x, double y, double z, const QString& text)
{
    SectionLabel label;
    label.X = x;
    label.Y = y;
    label.Z = z;
    label.Text = text;
    return label;
}

// A built section of cells in the vertical plane y = y0, columns x0 ..
// x0 + 10 columns, rows of depth -100 .. 0; values 1 .. columns * rows.
std::unique_ptr<Pseudo3DBase> P3dCellSection(int kind, double y0, int columns, int rows, const QString& name,
                                             double valueOffset = 0.0)
{
    std::unique_ptr<Pseudo3DBase> s;
    if (kind == kPseudo3DCdi)
        s = std::make_unique<Pseudo3D_CDI>();
    else
        s = std::make_unique<Pseudo3D_Griding>();
    // Marked as built and given no database: these sections can be placed only because creation
    // does not build again what is already built.
    s->Built = 1;
    s->Lines = {0};
    const double dz = 100.0 / rows;
    // Values run down the rows of one column before the next column starts. With 4 columns and 3
    // rows, column 0 holds 1, 2, 3 and the last cell holds 12.
    int v = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            SectionCell cell;
            // With 3 rows `dz` is 33.3, so the cell at column 1, row 0 covers x 10 to 20 and z
            // -100 to -66.7.
            const double xa = c * 10.0, xb = xa + 10.0, za = -100.0 + r * dz, zb = za + dz;
            // The corners go round the cell, the edge of smaller z first, in the same order as the
            // section builders give them.
            cell.Corners = {Pseudo3DPoint{xa, y0, za}, Pseudo3DPoint{xb, y0, za}, Pseudo3DPoint{xb, y0, zb},
                            Pseudo3DPoint{xa, y0, zb}};
            cell.Value = ++v + valueOffset;
            s->Cells.push_back(cell);
        }
    }
    // The label's text is what names the group on the page: "L10" becomes "Pseudo3D_L10".
    s->Labels.push_back(P3dTestLabel(0.0, y0, 0.0, name));
    s->StartX = 0.0;
    s->StartY = y0;
    s->EndX = columns * 10.0;
    s->EndY = y0;
    s->ZMin = -100.0;
    s->ZMax = 0.0;
    // The extents are set by hand and must enclose the cells above, since no builder works them
    // out here.
    return s;
}

std::unique_ptr<Pseudo3DBase> P3dCurveSection(double y0, const QString& name)
{
    auto s = std::make_unique<Pseudo3D_Line>();
    s->Built = 1;
    s->Lines = {0};
    // With this value the tests expect a symbol at each of the three points.
    s->nShowPoint = -1;
    s->dPointSize = 2.0;
    // Unlike a default width, 0.1 can be recognised again on the curve that creation makes.
    s->dSecLineWidth = 0.1;
    SectionCurve c;
    c.Color = 0x0000FF;
    c.Points = {{0, y0, 5}, {20, y0, 8}, {40, y0, 6}};
    s->Curves.push_back(c);
    s->Labels.push_back(P3dTestLabel(0.0, y0, 8.0, name));
    s->StartX = 0;
    s->StartY = y0;
    s->EndX = 40;
    s->EndY = y0;
    // Has to match the smallest and largest z of the points above.
    s->ZMin = 5;
    s->ZMax = 8;
    return s;
}

// Answers every step with `answer`, counting the steps.
class P3dTestSink : public zr::model::ProgressSink {
public:
    explicit P3dTestSink(bool answer) : m_answer(answer) {}
    void Begin(int) override {}
    bool Step(qint64, qint64) override
    {
        // Counted before answering, so a refused step counts too and a test can tell that the sink
        // was asked at all.
        ++steps;
        return m_answer;
    }
    // Agrees with `Step`, so code that polls here and code that looks at the result of a step both
    // come to the same decision.
    bool Cancelled() const override { return !m_answer; }
    void End() override {}
    int steps = 0;

private:
    bool m_answer;
};

// The global sink is a plain pointer to a local of the test. Clearing it in the destructor covers
// an early return from a failed ASSERT. Declare the scope after its sink, so that the pointer is
// cleared first, and do not nest scopes: the end of one leaves null, not the former sink.
struct P3dSinkScope {
    explicit P3dSinkScope(zr::model::ProgressSink* sink) { zr::model::SetGlobalProgressSink(sink); }
    ~P3dSinkScope() { zr::model::SetGlobalProgressSink(nullptr); }
};

class Pseudo3DCreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        WriteP3dTemplate(dir.filePath("four.tbl"), 4);
        WriteP3dTemplate(dir.filePath("twenty.tbl"), 20);
        WriteP3dTemplate(dir.filePath("empty.tbl"), 0);
        // Colour rows under a header of other column names: the file can be read but must count as
        // having no colours.
        WriteP3dTemplate(dir.filePath("odd.tbl"), 3, "Cyan Magenta");
        page.SetPageRect(D2DBox(0.0, 30.0, 0.0, 20.0));
        settings.templatePath = dir.filePath("four.tbl");
        // The sections stand at y 0, 100 and 200 with the two cell kinds first and the curve last;
        // the tests rely on this order when they index `sections`.
        sections.push_back(P3dCellSection(kPseudo3DCdi, 0.0, 4, 3, "L10"));
        sections.push_back(P3dCellSection(kPseudo3DGriding, 100.0, 4, 3, "L20"));
        sections.push_back(P3dCurveSection(200.0, "L30"));
    }

    int HistoryCount() const { return page.GetHistory()->GetCount(); }

    // The pointers belong to the page and hold only until an undo, a redo or another creation
    // changes the view's groups.
    std::vector<CBaseGroup*> Groups(int viewId) const
    {
        std::vector<CBaseGroup*> g;
        page.GetViewGroups(viewId, g);
        return g;
    }

    // The x range of the box edges (they set the picture's extent).
    void BoxRange(int viewId, double& lo, double& hi) const
    {
        // Starts inverted, so the first point sets both ends. The results go out by reference
        // because ASSERT_NE needs a function returning void.
        lo = 1e300;
        hi = -1e300;
        // Neither group alone is sure to hold the outermost edge, so the range is taken over both.
        for (const QString& name : {Pseudo3DBackAxesName(), Pseudo3DFrontAxesName()}) {
            CBaseGroup* g = page.FindGroupInView(name, viewId);
            ASSERT_NE(g, nullptr);
            for (int i = 0; i < g->GetCurveCount(); ++i) {
                zr::model::D2Polyline* part = g->GetCurve(i)->GetPart(0);
                for (int k = 0; k < part->GetCount(); ++k) {
                    lo = std::min(lo, part->GetPoint(k)->x);
                    hi = std::max(hi, part->GetPoint(k)->x);
                }
            }
        }
    }

    QTemporaryDir dir;
    ZrSecBasemap page;
    Pseudo3DMapSettings settings;
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
};

} // namespace

// Creating again adds a second map beside the first instead of replacing it. The same sections
// serve both times, so placing them must not use them up.
TEST_F(Pseudo3DCreateTest, CreateTwiceNamesTheSecondGroupViewWithASuffix)
{
    const Pseudo3DCreateResult first = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(first.Ok()) << first.message.toStdString();
    const Pseudo3DCreateResult second = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(second.Ok()) << second.message.toStdString();
    EXPECT_EQ(first.groupViewName, QStringLiteral("Pseudo3D Map"));
    EXPECT_EQ(second.groupViewName, QStringLiteral("Pseudo3D Map_1"));
    EXPECT_NE(page.FindView(QStringLiteral("Pseudo3D Map"), -1), nullptr);
    EXPECT_NE(page.FindView(QStringLiteral("Pseudo3D Map_1"), -1), nullptr);
    // Two views are made for each map: an outer one for the set and, inside it, the one that holds
    // the groups.
    EXPECT_EQ(page.GetViewById(first.mapViewId)->nParentId, first.groupViewId);
    EXPECT_EQ(page.GetViewById(first.mapViewId)->nKind, zr::model::kViewKindSection);
    EXPECT_EQ(page.GetViewById(first.groupViewId)->nKind, zr::model::kViewKindSectionSet);
    // One undo step for each creation, however many views and groups it added.
    EXPECT_EQ(HistoryCount(), 2);
    // Three sections, two axis groups and the legend.
    const std::vector<CBaseGroup*> groups = Groups(second.mapViewId);
    EXPECT_EQ(groups.size(), 6u);
    for (const char* name : {"Pseudo3D_L10", "Pseudo3D_L20", "Pseudo3D_L30", "Legend"})
        EXPECT_NE(page.FindGroupInView(QString::fromUtf8(name), second.mapViewId), nullptr) << name;
    // 12 cells per cell section, one curve with three point symbols.
    CBaseGroup* cdi = page.FindGroupInView(QStringLiteral("Pseudo3D_L10"), second.mapViewId);
    EXPECT_EQ(cdi->GetPolygonCount(), 12);
    EXPECT_EQ(cdi->GetCoordKind(), zr::model::kCoordPageUnits);
    CBaseGroup* curve = page.FindGroupInView(QStringLiteral("Pseudo3D_L30"), second.mapViewId);
    EXPECT_EQ(curve->GetCurveCount(), 1);
    EXPECT_EQ(curve->GetPointCount(), 3);
    // The section's own line width reaches the curve unchanged.
    EXPECT_DOUBLE_EQ(curve->GetCurve(0)->lineWidth, 0.1);
}

TEST_F(Pseudo3DCreateTest, CommonBarSpansTo85PercentWithTheLegendBeside)
{
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok());
    // All expected positions are fractions of the map view's width, not of the page, so they hold
    // for any page size.
    const D2DBox view = page.GetViewById(r.mapViewId)->rcView;
    const double w = view.xmax - view.xmin;
    double lo = 0, hi = 0;
    BoxRange(r.mapViewId, lo, hi);
    EXPECT_NEAR(lo, view.xmin + 0.05 * w, 1e-9);
    // The picture stops at 85 percent to leave the strip from 90 to 97 percent for the legend.
    EXPECT_NEAR(hi, view.xmin + 0.85 * w, 1e-9);
    auto* legend = dynamic_cast<zr::section::CSectionLegend*>(
        page.FindGroupInView(QStringLiteral("Legend"), r.mapViewId));
    ASSERT_NE(legend, nullptr);
    EXPECT_NEAR(legend->LegendRect.xmin, view.xmin + 0.9 * w, 1e-9);
    EXPECT_NEAR(legend->LegendRect.xmax, view.xmin + 0.97 * w, 1e-9);
    // The classes of the first cell section, in reverse.
    ASSERT_EQ(legend->Colors.size(), 4u);
    EXPECT_EQ(legend->Colors.front(), sections[0]->ClassColors.back());
    ASSERT_EQ(legend->Values.size(), 5u);
    EXPECT_DOUBLE_EQ(legend->Values.front(), 12.0);
    EXPECT_DOUBLE_EQ(legend->Values.back(), 1.0);
}

// With no common legend to make room for, the picture may use the strip on the right as well, up
// to 95 percent.
TEST_F(Pseudo3DCreateTest, IndependentBarsMakeNoLegendAndSpanTo95Percent)
{
    settings.colorBarMethod = kPseudo3DIndependentBars;
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Legend"), r.mapViewId), nullptr);
    const D2DBox view = page.GetViewById(r.mapViewId)->rcView;
    const double w = view.xmax - view.xmin;
    double lo = 0, hi = 0;
    BoxRange(r.mapViewId, lo, hi);
    EXPECT_NEAR(lo, view.xmin + 0.05 * w, 1e-9);
    EXPECT_NEAR(hi, view.xmin + 0.95 * w, 1e-9);
    // Each cell section carries its own bar: four cells, frame, labels.
    EXPECT_EQ(sections[0]->DecorCells.size(), 4u);
    EXPECT_EQ(sections[0]->DecorCurves.size(), 1u);
    // A curve section has no cell values to explain, so it gets no bar.
    EXPECT_TRUE(sections[2]->DecorCells.empty());
    CBaseGroup* cdi = page.FindGroupInView(QStringLiteral("Pseudo3D_L10"), r.mapViewId);
    // The bar is drawn into the section's own group: 12 data cells and 4 bar cells.
    EXPECT_EQ(cdi->GetPolygonCount(), 16);
}

// The undo step covers the map view and its groups but not the outer view, which therefore stays
// behind, empty.
TEST_F(Pseudo3DCreateTest, OneUndoRemovesTheMapViewAndItsGroups)
{
    const int viewsBefore = page.GetViewCount();
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(HistoryCount(), 1);
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(r.mapViewId), nullptr);
    EXPECT_NE(page.GetViewById(r.groupViewId), nullptr);
    // Creation added two views and the undo took one away.
    EXPECT_EQ(page.GetViewCount(), viewsBefore + 1);
    EXPECT_TRUE(page.GroupsInDrawOrder().empty());
    page.GetHistory()->Redo();
    ASSERT_NE(page.GetViewById(r.mapViewId), nullptr);
    // Redo has to bring back the same view id, as the caller's result still refers to it.
    EXPECT_EQ(Groups(r.mapViewId).size(), 6u);
}

TEST_F(Pseudo3DCreateTest, ReusedMapViewGivesUpItsGroupsInTheSameUndoStep)
{
    // The names differ from the usual ones in case only. An exact match would get a suffix, as in
    // the test that creates twice; these views are found regardless of case and used again.
    const int group = page.FindOrAddView(QStringLiteral("pseudo3d map"), -1, *page.GetPageRect(),
                                         zr::model::kViewKindSectionSet, zr::model::kSecTreeImageSectionSet);
    const int map = page.FindOrAddView(QStringLiteral("PSEUDO3D MAP"), group, page.GetViewById(group)->rcView,
                                       zr::model::kViewKindSection, zr::model::kSecTreeImageSection);
    auto old = std::make_unique<CBaseGroup>();
    old->SetCoordKind(zr::model::kCoordPageUnits);
    // Stands for earlier content of the map view, which the new map displaces.
    page.AddGroup(QStringLiteral("Old"), std::move(old), QStringLiteral("PSEUDO3D MAP"), map, true);
    const int views = page.GetViewCount();

    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.groupViewId, group);
    EXPECT_EQ(r.mapViewId, map);
    EXPECT_EQ(page.GetViewCount(), views);
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Old"), map), nullptr);
    EXPECT_EQ(Groups(map).size(), 6u);
    // Nothing done in the preparation counts as an undo step, so the one here is the creation
    // itself, including the removal of the old group.
    EXPECT_EQ(HistoryCount(), 1);

    page.GetHistory()->Undo();
    const std::vector<CBaseGroup*> back = Groups(map);
    // One undo must do both halves: take the six new groups out and put the old one back.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front()->GetName(), QStringLiteral("Old"));
    page.GetHistory()->Redo();
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Old"), map), nullptr);
    EXPECT_EQ(Groups(map).size(), 6u);
}

TEST_F(Pseudo3DCreateTest, CancelLeavesThePageAsItWas)
{
    // Refuses from the very first step.
    P3dTestSink sink(false);
    P3dSinkScope scope(&sink);
    const int views = page.GetViewCount();
    // Already coloured: the cancel comes while the features are made.
    ASSERT_TRUE(BuildPseudo3DColorClasses(sections, settings.colorBarMethod, settings.transformMethod,
                                          settings.templatePath));
    const Pseudo3DCreateResult r = PlacePseudo3DMap(page, sections, settings);
    EXPECT_EQ(r.status, Pseudo3DCreateStatus::Cancelled);
    // Without a step asked, the checks below would pass without the cancel having been tried.
    EXPECT_GT(sink.steps, 0);
    EXPECT_EQ(page.GetViewCount(), views);
    EXPECT_TRUE(page.GroupsInDrawOrder().empty());
    // The page is compared in its views, its groups and its history, since a cancel partway could
    // leave any of them behind.
    EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(Pseudo3DCreateTest, ProgressIsSteppedAtMostEvery50Ms)
{
    P3dTestSink sink(true);
    P3dSinkScope scope(&sink);
    // 100 columns of 200 rows make 20000 cells, enough that a step for every feature would go far
    // over the limit.
    sections.push_back(P3dCellSection(kPseudo3DGriding, 300.0, 100, 200, "L40"));
    // Done before the clock starts, so only the placing counts towards the time allowed.
    ASSERT_TRUE(ComputePseudo3DSections(sections, settings).Ok());
    QElapsedTimer clock;
    clock.start();
    const Pseudo3DCreateResult r = PlacePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok());
    // The first and the last two steps come unpaced.
    EXPECT_LE(sink.steps, clock.elapsed() / 50 + 4);
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Pseudo3D_L40"), r.mapViewId)->GetPolygonCount(), 20000);
}

TEST_F(Pseudo3DCreateTest, RefusalsLeaveThePageAsItWas)
{
    struct Case {
        // A template without a file is named in the message; the others are told by their general
        // text, hence `message` is only a part to look for.
        const char* templ;
        bool noGeometry;
        Pseudo3DCreateStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"empty.tbl", false, Pseudo3DCreateStatus::NoTemplate, "The color template has no colors!"},
        {"odd.tbl", false, Pseudo3DCreateStatus::NoTemplate, "The color template has no colors!"},
        {"missing.tbl", false, Pseudo3DCreateStatus::NoTemplate, "missing.tbl"},
        {"four.tbl", true, Pseudo3DCreateStatus::NoGeometry, "No section could be built"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        std::vector<std::unique_ptr<Pseudo3DBase>> list;
        if (c.noGeometry) {
            // Marked as built but without a single cell, so it passes the build stage and is
            // refused only for having nothing to draw.
            auto s = std::make_unique<Pseudo3D_CDI>();
            s->Built = 1;
            s->Lines = {0};
            list.push_back(std::move(s));
        } else {
            list.push_back(P3dCellSection(kPseudo3DCdi, 0.0, 2, 2, "L10"));
        }
        settings.templatePath = dir.filePath(QString::fromUtf8(c.templ));
        const Pseudo3DCreateResult r = CreatePseudo3DMap(page, list, settings);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
        // The page is shared by all the cases, so anything left by one refusal would also fail
        // those after it.
        EXPECT_EQ(page.GetViewCount(), 0);
        EXPECT_EQ(HistoryCount(), 0);
    }
    std::vector<std::unique_ptr<Pseudo3DBase>> none;
    // An empty list has a status of its own, apart from sections that turn out to have no
    // geometry.
    EXPECT_EQ(CreatePseudo3DMap(page, none, settings).status, Pseudo3DCreateStatus::NoSection);
}

// The extension is recognised regardless of case and the name is otherwise kept as typed, so
// "rainbow.TBL" does not become "rainbow.TBL.tbl".
TEST(Pseudo3DColorClassesTest, TemplateNameGetsItsExtensionOnlyWhenMissing)
{
    EXPECT_EQ(Pseudo3DTemplateName(QStringLiteral("rainbow")), QStringLiteral("rainbow.tbl"));
    EXPECT_EQ(Pseudo3DTemplateName(QStringLiteral("rainbow.TBL")), QStringLiteral("rainbow.TBL"));
    EXPECT_EQ(Pseudo3DTemplateName(QStringLiteral("a.tbl")), QStringLiteral("a.tbl"));
}

TEST_F(Pseudo3DCreateTest, IndependentBarOfTwentyColoursLabelsEverySixthBoundaryFromTheTop)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> list;
    list.push_back(P3dCellSection(kPseudo3DCdi, 0.0, 10, 10, "L10"));
    ASSERT_TRUE(BuildPseudo3DColorClasses(list, kPseudo3DIndependentBars, kPseudo3DLinear,
                                          dir.filePath("twenty.tbl")));
    const Pseudo3DBase& s = *list[0];
    // Twenty classes need 21 boundaries, numbered 0 to 20 from the bottom.
    ASSERT_EQ(s.ClassValues.size(), 21u);
    ASSERT_EQ(s.DecorLabels.size(), 4u);
    // The bar is as high as the section: 100 over 20 classes makes each 5 high, so the labels sit
    // at z 0, -30, -60 and -90.
    const double g = (s.ZMax - s.ZMin) / 20;
    // Counting starts at the top boundary and goes down in sixes, so the topmost is labelled for
    // certain while the lowest, 0, goes without.
    const int expected[] = {20, 14, 8, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s.DecorLabels[static_cast<std::size_t>(i)].Z, s.ZMin + expected[i] * g);
        EXPECT_EQ(s.DecorLabels[static_cast<std::size_t>(i)].Text,
                  QString::asprintf("%0.1f", s.ClassValues[static_cast<std::size_t>(expected[i])]));
    }
    EXPECT_EQ(s.DecorCells.size(), 20u);
}

TEST_F(Pseudo3DCreateTest, EqualisationOfFiveValuesGivesSixBoundariesAndTheFirstFiveColours)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> list;
    // Five cells with the values 1 to 5, far fewer than the twenty colours of the template: the
    // values limit the number of classes, not the colours.
    list.push_back(P3dCellSection(kPseudo3DCdi, 0.0, 5, 1, "L10"));
    ASSERT_TRUE(BuildPseudo3DColorClasses(list, kPseudo3DCommonBar, kPseudo3DHistogramEqualization,
                                          dir.filePath("twenty.tbl")));
    Pseudo3DBase& s = *list[0];
    EXPECT_EQ(s.ClassValues.size(), 6u);
    ApplyPseudo3DCellColors(s);
    // Boundaries 1, 2, 3, 4, 5, 5: a value on a boundary takes the first
    // class that holds it, so every cell takes one of the first five colours.
    const std::vector<int> firstFive(s.ClassColors.begin(), s.ClassColors.begin() + 5);
    for (const SectionCell& cell : s.Cells)
        EXPECT_NE(std::find(firstFive.begin(), firstFive.end(), cell.Color), firstFive.end());
    EXPECT_EQ(s.Cells[0].Color, s.ClassColors[0]);
    // Value 3 ends class 1 (2 to 3) and starts class 2; the lower class wins.
    EXPECT_EQ(s.Cells[2].Color, s.ClassColors[1]);
    // Value 5 is found in class 3 (4 to 5) before the empty-width class 4 (5 to 5) is reached, so
    // the fifth colour is never given out.
    EXPECT_EQ(s.Cells[4].Color, s.ClassColors[3]);
}

TEST_F(Pseudo3DCreateTest, CellsOutsideTheDrawRangeAreWhiteAndNullCellsKeepTheirColour)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> list;
    list.push_back(P3dCellSection(kPseudo3DCdi, 0.0, 3, 1, "L10"));
    Pseudo3DBase& s = *list[0];
    // Lies above all the values 1 to 3, so every cell with a value falls outside the range.
    s.ColorMin = 100.0;
    s.Cells[1].Value = kPseudo3DNull;
    // A colour that no class holds, set beforehand so that any write to the null cell would show.
    s.Cells[1].Color = 0x123456;
    ASSERT_TRUE(BuildPseudo3DColorClasses(list, kPseudo3DCommonBar, kPseudo3DLinear, dir.filePath("four.tbl")));
    ApplyPseudo3DCellColors(s);
    // Cells out of range are painted white and not given the colour of the nearest class.
    EXPECT_EQ(s.Cells[0].Color, 0xFFFFFF);
    EXPECT_EQ(s.Cells[1].Color, 0x123456);
    EXPECT_EQ(s.Cells[2].Color, 0xFFFFFF);
}

// The common legend takes its classes from a cell section. Curves alone have none, so it is left
// out even though the settings ask for a common bar.
TEST_F(Pseudo3DCreateTest, OnlyCurveSectionsWithACommonBarMakeNoLegend)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> list;
    list.push_back(P3dCurveSection(0.0, "L10"));
    list.push_back(P3dCurveSection(50.0, "L20"));
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, list, settings);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Legend"), r.mapViewId), nullptr);
    // Two sections and the two axis groups.
    EXPECT_EQ(Groups(r.mapViewId).size(), 4u);
}

TEST_F(Pseudo3DCreateTest, SectionsOfTheSameLineNameKeepBothGroups)
{
    // A fourth section with the line name of the first, at another y; its group must get a suffix
    // instead of replacing the first one.
    sections.push_back(P3dCellSection(kPseudo3DCdi, 300.0, 2, 2, "L10"));
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok());
    EXPECT_NE(page.FindGroupInView(QStringLiteral("Pseudo3D_L10"), r.mapViewId), nullptr);
    EXPECT_NE(page.FindGroupInView(QStringLiteral("Pseudo3D_L10_1"), r.mapViewId), nullptr);
}

TEST_F(Pseudo3DCreateTest, NearerSectionsAreDrawnOverFartherOnesBetweenTheAxisGroups)
{
    // Seen from the south-west, the section of the smallest y is the nearest.
    // A page shown in a window orders its groups by its layer tree, a page
    // written by a tool by itself: both alike.
    for (const bool withTree : {false, true}) {
        SCOPED_TRACE(withTree);
        zr::model::ZrMemoryLayerTree tree; // outlives the page
        ZrSecBasemap shown;
        shown.SetPageRect(D2DBox(0.0, 30.0, 0.0, 20.0));
        if (withTree) {
            // The tree has to be in place and built before the map is made, because it then
            // decides the order in which the new groups are put.
            shown.SetLayerTree(&tree);
            shown.RebuildLayerTree(false);
        }
        const Pseudo3DCreateResult r = CreatePseudo3DMap(shown, sections, settings);
        ASSERT_TRUE(r.Ok());
        // Looks in the new map view only and gives -1 for a name that is not there.
        const auto order = [&](const char* name) {
            CBaseGroup* g = shown.FindGroupInView(QString::fromUtf8(name), r.mapViewId);
            return g ? g->drawOrder : -1;
        };
        // A smaller draw order is drawn later, over the others.
        EXPECT_LT(order("Legend"), order("XYZ轴_前"));
        // The front axes come after all the sections in drawing, so no section can cover them;
        // only the legend lies above.
        EXPECT_LT(order("XYZ轴_前"), order("Pseudo3D_L10"));
        EXPECT_LT(order("Pseudo3D_L10"), order("Pseudo3D_L20"));
        EXPECT_LT(order("Pseudo3D_L20"), order("Pseudo3D_L30"));
        // The back axes have the largest order and are drawn first, behind every section.
        EXPECT_LT(order("Pseudo3D_L30"), order("XYZ轴_后"));
    }
}
