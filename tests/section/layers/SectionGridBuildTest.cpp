// Collecting a line's stations, levels and values, and gridding them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <vector>

#include "SectionGridTestSupport.h"
#include "libs/gridding/Gridder.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionGridBuild.h"

using namespace zr::section;
using namespace secgridtest;

namespace {

// Builds the request through a temporary layer, so the tests also cover how FromLayer takes over
// the layer's columns. Topography is read from the layer's Offset column, which is set on demand.
SectionGridRequest RequestFor(const Columns& c, bool topography = false)
{
    CSectionGrid layer;
    SetLayerColumns(layer, c);
    if (topography)
        layer.Offset = c.topography;
    return SectionGridRequest::FromLayer(layer);
}

} // namespace

TEST(SectionGridCollect, DuplicateStationsAndMissingCoordinates)
{
    // Rows 0, 2 and 5 are one station ((-0.0, 0) is (0, 0)); rows 3 and 4
    // lack a coordinate; row 1's topography is missing.
    const std::vector<Row> rows = {
        {0.0, 0.0, 5.0, {10, 20}, {1, 2}},
        {10.0, 0.0, kNull, {10, 20}, {3, 4}},
        {0.0, 0.0, 7.0, {10, 20}, {9, kNull}},
        {kNull, 0.0, 1.0, {10, 20}, {100, 100}},
        {20.0, kNull, 1.0, {10, 20}, {100, 100}},
        {-0.0, 0.0, 1.0, {10, 30}, {11, kNull}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 2, c);
    SectionGridData data;
    // Asserted, as are the sizes below, because the following lines index into the collected
    // arrays.
    ASSERT_EQ(CollectSectionGrid(db.get(), RequestFor(c, true), data), SectionGridStatus::Ok);
    ASSERT_EQ(data.Geometry.Stations.size(), 2u);
    EXPECT_EQ(data.Geometry.Stations[0].x, 0.0);
    EXPECT_EQ(data.Geometry.Stations[1].x, 10.0);
    EXPECT_EQ(data.Positions, (std::vector<double>{0.0, 10.0}));
    // The first row of a station gives its topography; a missing one counts 0.
    EXPECT_EQ(data.Topography, (std::vector<double>{5.0, 0.0}));
    // Rows 3 and 4 bring no level of their own either way; row 5 brings 30.
    EXPECT_EQ(data.Levels, (std::vector<double>{10.0, 20.0, 30.0}));
    // Values holds one row per station and one column per level. At station 0, level 10 goes 1, 9,
    // 11 through rows 0, 2 and 5; level 20 keeps 2 because row 2 has none; level 30 stays null
    // because row 5 brings the level without a value.
    ASSERT_EQ(data.Values.size(), 2u);
    // The later row wins; a missing value overwrites nothing.
    EXPECT_EQ(data.Values[0], (std::vector<double>{11.0, 2.0, kNull}));
    EXPECT_EQ(data.Values[1], (std::vector<double>{3.0, 4.0, kNull}));
    EXPECT_EQ(data.LineFullName, QStringLiteral("L10"));
}

TEST(SectionGridCollect, HorizontalStartAndLogarithm)
{
    struct Case {
        const char* name;
        std::vector<double> x;  // y is 0
        int xAxisSet;
        int xLog;
        std::vector<double> positions;
        std::vector<double> firstValues;  // the value of each kept station at the one level
    };
    // Surveyed westward, zero is at the last row, so positions fall while the stations keep their
    // row order. Settings 1 and 2 both keep X as it is. The logarithm is to base 10: distances 10
    // and 100 become 1 and 2.
    const Case cases[] = {
        {"from 0", {100, 110, 120}, 0, 0, {0, 10, 20}, {1, 2, 3}},
        {"from 0, surveyed westward", {120, 110, 100}, 0, 0, {20, 10, 0}, {1, 2, 3}},
        {"from X", {100, 110, 120}, 1, 0, {100, 110, 120}, {1, 2, 3}},
        {"from X (logarithmic axis)", {100, 110, 120}, 2, 0, {100, 110, 120}, {1, 2, 3}},
        // The station at 0 has no logarithm: it goes, with its topography and rows.
        {"logarithm", {0, 10, 100}, 0, 1, {1, 2}, {2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Row> rows;
        // Value and topography are both the row number plus one, so after a station is dropped the
        // ones left can still be traced to their rows.
        for (std::size_t i = 0; i < k.x.size(); ++i)
            rows.push_back({k.x[i], 0.0, double(i + 1), {-5.0}, {double(i + 1)}});
        Columns c;
        auto db = MakeLineDatabase(rows, 1, c);
        SectionGridRequest request = RequestFor(c, true);
        request.XAxisSet = k.xAxisSet;
        request.XLog = k.xLog;
        SectionGridData data;
        ASSERT_EQ(CollectSectionGrid(db.get(), request, data), SectionGridStatus::Ok);
        ASSERT_EQ(data.Positions.size(), k.positions.size());
        for (std::size_t i = 0; i < k.positions.size(); ++i) {
            EXPECT_NEAR(data.Positions[i], k.positions[i], 1e-9) << i;
            ASSERT_EQ(data.Values[i].size(), 1u);
            EXPECT_EQ(data.Values[i][0], k.firstValues[i]) << i;
            EXPECT_EQ(data.Topography[i], k.firstValues[i]) << i;  // topography i + 1 as the value
        }
        // The geometry has to lose the dropped station as well, or its indices would no longer
        // match positions, topography and values.
        EXPECT_EQ(data.Geometry.Stations.size(), k.positions.size());
    }
}

TEST(SectionGridCollect, LevelsAreComparedExactly)
{
    // The first levels differ by a millionth and the second ones are equal. Merging with a
    // tolerance would give two levels instead of three.
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10.0, 30.0}, {1, 2}},
        {10.0, 0.0, 0.0, {10.000001, 30.0}, {3, 4}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 2, c);
    SectionGridData data;
    ASSERT_EQ(CollectSectionGrid(db.get(), RequestFor(c), data), SectionGridStatus::Ok);
    EXPECT_EQ(data.Levels, (std::vector<double>{10.0, 10.000001, 30.0}));
    // Each station is null at the level that only the other one has, and both share the column for
    // 30.
    EXPECT_EQ(data.Values[0], (std::vector<double>{1, kNull, 2}));
    EXPECT_EQ(data.Values[1], (std::vector<double>{kNull, 3, 4}));
}

TEST(SectionGridCollect, UnusableInputAndCancel)
{
    Columns c;
    // This database is complete, with two stations, so in the cases that use it just the one
    // altered input can cause the failure.
    auto db = MakeLineDatabase({{0, 0, 0, {1}, {1}}, {1, 1, 0, {1}, {2}}}, 1, c);
    Columns nc;
    // Its single row has no X, so line and column are found but no station can be made.
    auto noCoordinates = MakeLineDatabase({{kNull, 0, 0, {1}, {1}}}, 1, nc);
    struct Case {
        const char* name;
        ZrDataBase* db;
        int line;
        int xChannel;
        bool refuseProgress;
        SectionGridStatus want;
    };
    const Case cases[] = {
        {"no database", nullptr, 0, c.x, false, SectionGridStatus::NoDatabase},
        {"no such line", db.get(), 3, c.x, false, SectionGridStatus::NoLine},
        {"no X column", db.get(), 0, 99, false, SectionGridStatus::NoXChannel},
        {"no station", noCoordinates.get(), 0, nc.x, false, SectionGridStatus::NoStations},
        {"cancelled", db.get(), 0, c.x, true, SectionGridStatus::Cancelled},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SectionGridRequest request = RequestFor(c);
        request.Line = k.line;
        request.XChannel = k.xChannel;
        SectionGridData data;
        // Answering false is how a caller cancels. The cases that do not refuse still pass a
        // callback, so its presence alone must not change the status.
        const SectionGridProgress progress = [&k](int, int) { return !k.refuseProgress; };
        EXPECT_EQ(CollectSectionGrid(k.db, request, data, progress), k.want);
        // Every failure listed here also needs a message to show the user.
        EXPECT_FALSE(SectionGridStatusText(k.want, QStringLiteral("L10")).isEmpty());
    }
}

TEST(SectionGridCollect, ZeroRadiusMeansNoLimitAndTheMethodIsTheLayers)
{
    struct Case {
        double rx, ry;
        double wantX, wantY;
    };
    // One zero is enough to lift the limit on both axes: (0, 5) becomes 1e13 twice and the 5 is
    // not kept. With both radii set, they pass through unchanged.
    const Case cases[] = {{0, 5, 1e13, 1e13}, {5, 0, 1e13, 1e13}, {0, 0, 1e13, 1e13}, {3, 4, 3, 4}};
    for (const Case& k : cases) {
        SectionGridRequest request;
        request.Methods = 1;
        request.GridParam.dRadiusX = k.rx;
        request.GridParam.dRadiusY = k.ry;
        const GridingParam p = SectionGridParam(request);
        EXPECT_EQ(p.dRadiusX, k.wantX);
        EXPECT_EQ(p.dRadiusY, k.wantY);
        EXPECT_EQ(p.nMethod, 1);
    }
}

TEST(SectionGridGridding, WritesTheGridFileAndACancelledRunLeavesNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({double(i) * 10.0, 0.0, 0.0, {-10, -20, -30}, {double(i), double(i) + 1, double(i) + 2}});
    Columns c;
    auto db = MakeLineDatabase(rows, 3, c);
    SectionGridRequest request = RequestFor(c);
    // The data spans 390 by 20 units, so this cell size gives a grid large enough to be real but
    // quick to run.
    request.XCellSize = 0.5;
    request.YCellSize = 0.5;
    request.GridPath = dir.filePath(QStringLiteral("Section Grid_L10.grd"));
    SectionGridData data;
    ASSERT_EQ(CollectSectionGrid(db.get(), request, data), SectionGridStatus::Ok);
    // The cancelled run comes first, while the folder is still empty; after a finished run, a file
    // left behind could not be told from a valid result.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "done");
        // The flag is already set when the run starts. Options hold just its address, so it has to
        // outlive the run.
        std::atomic<bool> flag{cancel};
        zr::gridding::GridRunOptions options;
        options.cancel = &flag;
        QString why;
        const SectionGridStatus status = GridSectionData(request, data, options, &why);
        if (cancel) {
            EXPECT_EQ(status, SectionGridStatus::Cancelled);
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        } else {
            EXPECT_EQ(status, SectionGridStatus::Ok) << why.toStdString();
            // Comparing the whole listing also shows that the finished run leaves no working file
            // beside the grid.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Section Grid_L10.grd")});
            // The parameters the run used are stored back into the data, here with the unlimited
            // radius.
            EXPECT_EQ(data.GridParam.dRadiusX, 1e13);
        }
    }
    // A run whose progress answers false is cancelled the same way.
    QFile::remove(request.GridPath);
    // No cancel flag is set this time, so the progress answer alone has to end the run.
    zr::gridding::GridRunOptions refusing;
    refusing.progress = [](int, int) { return false; };
    // Cells fifty times smaller each way make about 2500 times as many.
    request.XCellSize = request.YCellSize = 0.01;  // long enough for the run to ask
    // Starts from the database and collects again, unlike GridSectionData above, which is handed
    // the collected data.
    EXPECT_EQ(PrepareSectionGrid(db.get(), request, data, refusing), SectionGridStatus::Cancelled);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(SectionGridPath, AGridFileAnotherLayerShowsGetsTheNextFreeNumber)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Section Grid_L10.grd"));
    zr::model::ZrSecBasemap page;
    // The cast is sound because the group was created as a CSectionGrid in the same call. The page
    // has taken it over, so this pointer is good for as long as the page keeps it.
    auto* self = static_cast<CSectionGrid*>(page.AddGroup(QStringLiteral("mine"), std::make_unique<CSectionGrid>(),
                                                          QStringLiteral("Base Map"), 1, false));
    self->SetGridPath(path);
    // Only the layer itself shows it: the name stays.
    EXPECT_EQ(FreeSectionGridPath(page, path, self), path);
    // A plain grid layer, not a section grid, to show that any layer displaying the file blocks
    // its name.
    auto other = std::make_unique<zr::model::ZrGrid>();
    // Set before the move, since the pointer is empty once the page has the layer.
    other->SetGridPath(path);
    page.AddGroup(QStringLiteral("other"), std::move(other), QStringLiteral("Base Map"), 1, false);
    EXPECT_EQ(FreeSectionGridPath(page, path, self), dir.filePath(QStringLiteral("Section Grid_L10_1.grd")));
    auto third = std::make_unique<CSectionGrid>();
    // The same file as the numbered one, spelled with an extra "/./". Comparing the raw strings
    // would miss it and hand out _1 a second time.
    third->SetGridPath(dir.path() + QStringLiteral("/./Section Grid_L10_1.grd"));
    page.AddGroup(QStringLiteral("third"), std::move(third), QStringLiteral("Base Map"), 1, false);
    // Both the plain name and _1 are now taken, so the search goes on to 2. No file is written in
    // this test, so the numbers follow from what the layers show, not from the folder.
    EXPECT_EQ(FreeSectionGridPath(page, path, self), dir.filePath(QStringLiteral("Section Grid_L10_2.grd")));
    // A name that no layer shows comes back unchanged, with no number added.
    EXPECT_EQ(FreeSectionGridPath(page, dir.filePath(QStringLiteral("free.grd")), self),
              dir.filePath(QStringLiteral("free.grd")));
}
