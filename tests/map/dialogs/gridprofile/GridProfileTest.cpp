// Grid profiles: the samples along a drawn polyline, the new database line
// they make (X, Y, distance and one column per grid, the grid's value at
// each point, missing where the grid has none) and the dialog that has the
// user draw the line on a map.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/gridprofile/CDlgGridProfile.h"
#include "map/dialogs/gridprofile/GridProfile.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"
#include "tests/map/view/MapTestPage.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace grid_profile_tests {

using zr::model::D2DPoint;

TEST(GridProfileSamples, StepAndVerticesMakeTheSamples)
{
    // A case gives the clicked points and the step. Its expected distances are the multiples of
    // the step along the whole polyline, merged with the distances of the vertices: 3-4-5 and then
    // 6 up gives 0, 5, 11 without a step.
    struct Case {
        const char* name;
        std::vector<D2DPoint> points;
        // Zero asks for the vertices alone; a negative step yields no samples.
        double step;
        // Measured from the first point along the line, in rising order; empty where the input
        // makes no line.
        std::vector<double> distances;
    } cases[] = {
        {"vertices only", {{0, 0}, {3, 4}, {3, 10}}, 0.0, {0, 5, 11}},
        {"step along one segment", {{0, 0}, {10, 0}}, 4.0, {0, 4, 8, 10}},
        {"a vertex on a multiple is not repeated", {{0, 0}, {8, 0}, {8, 5}}, 4.0, {0, 4, 8, 12, 13}},
        {"a repeated click adds nothing", {{0, 0}, {0, 0}, {0, 6}}, 4.0, {0, 4, 6}},
        {"one point is no line", {{1, 1}}, 1.0, {}},
        {"two equal points are no line", {{1, 1}, {1, 1}}, 1.0, {}},
        {"negative step", {{0, 0}, {1, 0}}, -1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<D2DPoint> samples;
        std::vector<double> distances;
        zr::ProfileSamples(c.points, c.step, samples, distances);
        // Fatal, because the loop below indexes both vectors with one counter.
        ASSERT_EQ(distances.size(), c.distances.size());
        ASSERT_EQ(samples.size(), distances.size());
        for (size_t i = 0; i < distances.size(); ++i)
            EXPECT_NEAR(distances[i], c.distances[i], 1e-12) << i;
    }
    // A sample lies on its segment at its distance.
    std::vector<D2DPoint> samples;
    std::vector<double> distances;
    // The multiples 0, 4, 8, 12 and the end at 13 make five samples. Index 3 is at distance 12: 8
    // along the first segment and 4 up the second, hence (8, 4). The corner at 8 is itself a
    // multiple and appears once.
    zr::ProfileSamples({{0, 0}, {8, 0}, {8, 5}}, 4.0, samples, distances);
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_DOUBLE_EQ(samples[3].x, 8.0);
    EXPECT_DOUBLE_EQ(samples[3].y, 4.0);

    bool tooMany = false;
    // 1e9 of length in steps of 1e-3 would be 1e12 samples. The vectors still hold the five
    // samples of the call above, so the emptiness check also proves that a refusal clears them.
    zr::ProfileSamples({{0, 0}, {1e9, 0}}, 1e-3, samples, distances, &tooMany);
    EXPECT_TRUE(tooMany);
    EXPECT_TRUE(samples.empty());
}

// Two grids over 0..1000 x 0..800: a plane and one with a null block.
class GridProfileLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        for (int i = 0; i < 2; ++i) {
            CGrdData& g = grids[i];
            g.SetCols(21);
            g.SetRows(17);
            g.SetXCellSize(50.0);
            g.SetYCellSize(50.0);
            // 21 columns and 17 rows at 50 apart span 20 * 50 = 1000 by 16 * 50 = 800.
            std::vector<double> v(size_t(21 * 17));
            for (int r = 0; r < 17; ++r) {
                for (int c = 0; c < 21; ++c) {
                    // Row 0 is the northern edge: r = 0 gives y = 800 and r = 16 gives y = 0.
                    const double x = c * 50.0, y = (16 - r) * 50.0;
                    // Bilinear interpolation reproduces a plane, while the sine curves between
                    // nodes, so the second grid would show a value taken from the wrong place or
                    // by another method.
                    v[size_t(r * 21 + c)] = i == 0 ? 0.5 * x - 0.25 * y + 3.0 : std::sin(x / 97.0) * 40.0 + y / 10.0;
                }
            }
            if (i == 1) {
                // Nulls rows 0 to 3 and columns 0 to 3, that is x 0 to 150 and y 650 to 800. It
                // has to happen before the values are moved into the grid.
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        v[size_t(r * 21 + c)] = g.GetNodataValue();  // the north-west corner
            }
            ASSERT_TRUE(g.SetGrdData(std::move(v)));
        }
        db.SetDbPath(dir.File(QStringLiteral("profile.zdb")));
        // The starting state that the refusal test compares with: one line named "1", which is
        // current. Of the columns a profile needs, just X is created here.
        db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 1);
        db.AddLine(0, QStringLiteral("Line"), QStringLiteral("1"));
        db.SetIndex(0);
    }
    // Plays the part of the open grids. The null answer for any other path is what a record naming
    // a grid that is not open runs into.
    const CGrdData* Lookup(const QString& path) const
    {
        if (path == QStringLiteral("/g/plane.grd"))
            return &grids[0];
        if (path == QStringLiteral("/g/wave.grd"))
            return &grids[1];
        return nullptr;
    }
    // A record that is accepted as it stands; the refusal cases each spoil a copy of it. The step
    // of 35 does not divide the cell of 50, so samples fall between nodes.
    zr::GRIDPROFILES Record() const
    {
        zr::GRIDPROFILES r;
        r.grids = {QStringLiteral("/g/plane.grd"), QStringLiteral("/g/wave.grd")};
        r.columns = {QStringLiteral("Plane"), QStringLiteral("Wave")};
        r.step = 35.0;
        r.lineName = QStringLiteral("P7");
        return r;
    }
    // Reads a whole column of a line. A missing line or column is reported with EXPECT and gives
    // an empty vector, since ASSERT cannot be used in a function that returns a value.
    std::vector<double> Column(int line, const QString& name)
    {
        ZrLine* l = db.GetLine(line);
        const int index = db.GetChannelIndex(name);
        EXPECT_TRUE(l && index >= 0) << name.toStdString();
        if (!l || index < 0)
            return {};
        std::vector<double> out(size_t(l->GetPointCount()));
        l->GetChannel(index)->GetChannelData(out.data(), int(out.size()));
        return out;
    }
    // The new line holds, at each of its points, each grid's value there.
    void ExpectLineMatchesGrids(int line, size_t minimumRows)
    {
        const std::vector<double> xs = Column(line, QStringLiteral("X"));
        const std::vector<double> ys = Column(line, QStringLiteral("Y"));
        const std::vector<double> ds = Column(line, QStringLiteral("Distance"));
        const std::vector<double> plane = Column(line, QStringLiteral("Plane"));
        const std::vector<double> wave = Column(line, QStringLiteral("Wave"));
        // Sizes are settled first, as the loop indexes the grid columns by the position of the X
        // value.
        ASSERT_GE(xs.size(), minimumRows);
        ASSERT_EQ(plane.size(), xs.size());
        ASSERT_EQ(wave.size(), xs.size());
        int missing = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            // The expected value is worked out from the stored X and Y, so this checks that the
            // columns of a row agree with each other.
            EXPECT_NEAR(plane[i], grids[0].Interpolation_BiLine(xs[i], ys[i]), 1e-9) << i;
            const double w = grids[1].Interpolation_BiLine(xs[i], ys[i]);
            // Where the grid has no value, the column must hold the database's own null and not
            // the grid's no-data number.
            if (grids[1].IsValidateData(w)) {
                EXPECT_NEAR(wave[i], w, 1e-9) << i;
            } else {
                EXPECT_EQ(wave[i], ZR_NULL_VALUE) << i;
                ++missing;
            }
            // Strictly greater, so a sample written twice would fail here.
            if (i > 0)
                EXPECT_GT(ds[i], ds[i - 1]);
        }
        // Handed over in a field because the ASSERT macros above require a void function. After an
        // early return it keeps its former value.
        lastMissing = missing;
    }

    // Index 0 is the plane, index 1 the wave with the null corner; Lookup and the comparisons rely
    // on this order.
    CGrdData grids[2];
    // Declared before the database, whose file path lies in this folder, so that the database is
    // destroyed first.
    zrtest::ScratchDir dir;
    ZrDataBase db;
    int lastMissing = 0;
};

TEST_F(GridProfileLine, NewLineHoldsTheGridValuesAtItsPointsAndBecomesCurrent)
{
    zr::CDBInterface writer;
    writer.SetDBFilePtr(&db);
    writer.SetGridLookup([this](const QString& p) { return Lookup(p); });
    // From inside the null corner of the second grid to the far edge.
    const std::vector<D2DPoint> points{{20, 790}, {400, 500}, {1000, 0}};
    ASSERT_TRUE(writer.CreateNewLine(Record(), points.data(), int(points.size())))
        << writer.LastError().toStdString();
    ASSERT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(db.GetIndex(), writer.NewLineIndex());
    EXPECT_EQ(db.ExistLineName(QStringLiteral("Line"), QStringLiteral("P7")), writer.NewLineIndex());
    // Three is the number of drawn points, each of which is a sample whatever the step.
    ExpectLineMatchesGrids(writer.NewLineIndex(), 3);
    EXPECT_GT(lastMissing, 0) << "the null corner is missing in its column";
    // The first and last points are the drawn ones.
    const std::vector<double> xs = Column(writer.NewLineIndex(), QStringLiteral("X"));
    EXPECT_DOUBLE_EQ(xs.front(), 20.0);
    EXPECT_DOUBLE_EQ(xs.back(), 1000.0);
}

TEST_F(GridProfileLine, RefusedRecordsLeaveTheDatabaseAsItWas)
{
    const auto columns = [this] { return db.GetChannelCount(); };
    const int before = columns();
    // Each change breaks one rule. "plane" against "Plane" shows that column names clash
    // regardless of case, "Distance" is taken by a position column, and a step of 1e-9 over about
    // 640 of length would need some 6.4e11 samples.
    struct Case {
        const char* name;
        std::function<void(zr::GRIDPROFILES&)> change;
    } cases[] = {
        {"grid not open", [](zr::GRIDPROFILES& r) { r.grids[1] = QStringLiteral("/g/gone.grd"); }},
        {"existing line", [](zr::GRIDPROFILES& r) { r.lineName = QStringLiteral("1"); }},
        {"column used twice", [](zr::GRIDPROFILES& r) { r.columns[1] = QStringLiteral("plane"); }},
        {"column as a position", [](zr::GRIDPROFILES& r) { r.columns[0] = QStringLiteral("Distance"); }},
        {"step too small", [](zr::GRIDPROFILES& r) { r.step = 1e-9; }},
        {"no grid", [](zr::GRIDPROFILES& r) { r.grids.clear(); r.columns.clear(); }},
    };
    const std::vector<D2DPoint> points{{0, 0}, {500, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::GRIDPROFILES r = Record();
        c.change(r);
        // A new writer for each case, so the error text cannot be left over from the case before.
        zr::CDBInterface writer;
        writer.SetDBFilePtr(&db);
        writer.SetGridLookup([this](const QString& p) { return Lookup(p); });
        EXPECT_FALSE(writer.CreateNewLine(r, points.data(), int(points.size())));
        EXPECT_FALSE(writer.LastError().isEmpty());
        EXPECT_EQ(db.GetLineCount(), 1);
        // Catches a refusal that comes too late, after columns for the new line have already been
        // added.
        EXPECT_EQ(columns(), before);
        EXPECT_EQ(db.GetIndex(), 0);
    }
}

// The dialog through the map's pick session: clicks on a real view, a
// right click completes the line, and the line is in the database.
TEST_F(GridProfileLine, DrawnLineOnTheMapBecomesTheDatabaseLine)
{
    zr::ZrScriptedUi scripted;
    zr::CMapDoc doc;
    doc.OnNewDocument();
    doc.SetBasemap(zr::test::MakeTestPage(zr::model::D2DBox(0, 1000, 0, 800), zr::model::D2DBox(1, 11, 1, 9), 100,
                                          10000));
    QMainWindow main;
    // The main window owns the view once it is the central widget. The document is declared before
    // the window and therefore outlives the view that points to it.
    auto* view = new zr::CDlgMapView;
    view->SetDocument(&doc);
    main.setCentralWidget(view);
    main.resize(520, 420);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    view->OnInitialUpdate();
    // The clicks below are sent at fixed pixels, so the view must have its final size and have
    // finished its work first.
    ASSERT_TRUE(view->WaitForIdle(10000));

    CDlgGridProfile dlg([this](const QString& p) { return Lookup(p); });
    // The 1 selects the row that starts out checked: unchecking row 1 further down is enough to
    // leave nothing checked. The proposed step of 50 equals the cell size of both grids.
    dlg.SetInitData({QStringLiteral("/g/plane.grd"), QStringLiteral("/g/wave.grd")}, 1);
    EXPECT_EQ(dlg.StepEdit()->text(), QStringLiteral("50"));
    dlg.SetDBPointer(&db, QStringLiteral("profile.zdb"));
    EXPECT_EQ(dlg.LineEdit()->text(), QStringLiteral("2")) << "the first free number";
    dlg.SetPickView(view, nullptr);
    dlg.show();

    // Nothing checked: refused, no drawing.
    dlg.GridTable()->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    dlg.GridTable()->item(0, 0)->setCheckState(Qt::Checked);
    dlg.GridTable()->item(1, 0)->setCheckState(Qt::Checked);
    // The names must be those that ExpectLineMatchesGrids looks up in the database.
    dlg.GridTable()->item(1, 1)->setText(QStringLiteral("Wave"));
    dlg.GridTable()->item(0, 1)->setText(QStringLiteral("Plane"));
    dlg.StepEdit()->setText(QStringLiteral("20"));

    // Accepting does not write yet. It hides the dialog and starts the pick session; the line is
    // made, and the dialog gets its result, when the session completes.
    ASSERT_TRUE(dlg.OnOK());
    ASSERT_TRUE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_FALSE(dlg.isVisible());
    for (const QPoint p : {QPoint(60, 60), QPoint(220, 120), QPoint(300, 260)})
        QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(300, 260));
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    ASSERT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(db.GetIndex(), 1);
    EXPECT_EQ(db.GetLineFullName(1).contains(QStringLiteral("2")), true);
    // At least four points, one more than the three clicks, shows that the step of 20 added
    // samples between the vertices.
    ExpectLineMatchesGrids(1, 4);
    const std::vector<double> xs = Column(1, QStringLiteral("X"));
    // The view's own conversion of the first click gives the expected X, so the test does not
    // depend on how the page is scaled.
    const D2DPoint first = doc.GetBasemap()->GetDrawContext()->DeviceToMap(QPoint(60, 60));
    EXPECT_DOUBLE_EQ(xs.front(), first.x);
}

} // namespace grid_profile_tests
