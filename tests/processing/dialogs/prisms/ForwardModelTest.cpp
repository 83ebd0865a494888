// The 3-D forward model through the registry: a voxel model with one
// anomalous cell gives that prism's gravity and total field on the grid
// written; a model of one property gives that set only; too many cell–station
// pairs and unreadable models are refused with nothing written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "libs/processing/grids/Prisms.h"
#include "libs/raster/GridFile.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/prisms/CDlgForwardModel.h"
#include "processing/dialogs/prisms/ForwardModelJob.h"
#include "processing/launch/ProcessingRegistry.h"
#include "scene3d/voxel/VoxelModel.h"

namespace {

using namespace zr::proc;

// A rectilinear model of 4 × 3 × 2 cells (x edges uneven), 0 everywhere but
// cell (2, 1, 0), which holds `value`.
bool FmWriteOneCellModel(const QString& path, double value)
{
    namespace vx = zr::scene3d::voxel;
    vx::VoxelModel m;
    m.GridType = vx::kRectilinearGrid;
    m.SurfaceMode = vx::kNoSurface;
    // Cell i spans XNodes[i] to XNodes[i + 1], so cell (2, 1, 0) is x 150..250, y 80..200, z
    // -300..-120; the z edges ascend, which makes layer 0 the deepest.
    m.XNodes = {0, 100, 150, 250, 400};
    m.YNodes = {0, 80, 200, 300};
    m.ZNodes = {-300, -120, 0};
    // Cell counts, each one less than the number of edges in its list (5, 4 and 3).
    m.nx = 4;
    m.ny = 3;
    m.nz = 2;
    m.x0 = 0;
    m.y0 = 0;
    m.z0 = -300;
    // These steps are only the average cell sizes (400/4, 300/3, 300/2). A response computed from
    // them instead of the edge lists would put the cell at x 200..300 and miss the expected prism.
    m.dx = 100;
    m.dy = 100;
    m.dz = 150;
    // The call takes only the fill value, so the cell counts have to be set before it, and Values
    // can be indexed only after it.
    if (!m.AllocateValues(0.0))
        return false;
    m.Values[m.Index(2, 1, 0)] = value;
    m.ComputeRange();
    m.UpdateExtent();
    return m.SaveFile(path);
}

// A regular model of n × n × 10 cells of 10 m, its top at 0, all 0 but one
// cell.
bool FmWriteRegularModel(const QString& path, int n)
{
    namespace vx = zr::scene3d::voxel;
    vx::VoxelModel m;
    m.GridType = vx::kRegularGrid;
    m.SurfaceMode = vx::kNoSurface;
    m.nx = m.ny = n;
    m.nz = 10;
    m.z0 = -100;
    m.dx = m.dy = m.dz = 10;
    if (!m.AllocateValues(0.0))
        return false;
    // For n = 100 this is cell (50, 50, 5): x and y 500..510, and z from -100 + 5 * 10 = -50 to
    // -40, given an origin at x = y = 0.
    m.Values[m.Index(n / 2, n / 2, 5)] = 0.01;
    m.ComputeRange();
    m.UpdateExtent();
    return m.SaveFile(path);
}

// Drives the registered command end to end with a scripted answer in place of the dialog. Each
// test has its own temporary folder, so a check that a grid does not exist can't be upset by
// another test's output.
class ForwardModelRun : public testing::Test {
protected:
    void SetUp() override
    {
        InstallProcessingDialogs();
        ASSERT_TRUE(dir.isValid());
    }
    // The answer is set through a free function and outlives the test's locals, which the
    // callbacks capture by reference; clearing it keeps a later run from calling into a finished
    // test.
    void TearDown() override { SetForwardModelAnswer({}); }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Returns the command's own code: the tests expect 0 for a finished run and -1 for a refused
    // one. Statuses and result paths come back in `call`.
    int Run(const std::function<void(ForwardParams&)>& set, ProcCall& call)
    {
        // `set` is captured by value because the stored answer stays installed after Run returns.
        // Returning true stands for a dialog closed with OK.
        SetForwardModelAnswer([set](ForwardParams& p) {
            set(p);
            return true;
        });
        call.function = ProcessingRegistry::FindFunction("GraMag3DForwardDlg");
        EXPECT_NE(call.function, nullptr);
        EXPECT_TRUE(ProcessingRegistry::IsAvailable(*call.function));
        call.caption = QStringLiteral("3D GRAV-MAG Forward Modeling");
        return ProcessingRegistry::Resolve(*call.function)(call);
    }
    // Gives 600/50 + 1 = 13 columns and 400/50 + 1 = 9 rows, reaching beyond the 400 × 300 m model
    // on every side. Tests that need other limits overwrite them after this call.
    static void Extent(ForwardParams& p)
    {
        p.xMin = -100;
        p.xMax = 500;
        p.yMin = -50;
        p.yMax = 350;
        p.spacing = 50;
        p.height = 20;
        p.inclination = 60;
        p.declination = -10;
        p.intensity = 52000;
    }
    QTemporaryDir dir;
};

TEST_F(ForwardModelRun, OneAnomalousCellGivesThatPrismsGravityAndTotalField)
{
    ASSERT_TRUE(FmWriteOneCellModel(File("density.zr3DMesh"), 0.4));
    ASSERT_TRUE(FmWriteOneCellModel(File("chi.zr3DMesh"), 0.02));
    ProcCall call;
    ASSERT_EQ(Run(
                  [&](ForwardParams& p) {
                      Extent(p);
                      p.densityModel = File("density.zr3DMesh");
                      p.susceptibilityModel = File("chi.zr3DMesh");
                      p.gravityGrid = File("g.grd");
                      p.totalFieldGrid = File("t.grd");
                  },
                  call),
              0);
    // Index 0 is the gravity set and index 1 the total field, in both `status` and `result`.
    EXPECT_EQ(call.status[0], 0);
    EXPECT_EQ(call.status[1], 0);
    EXPECT_EQ(call.result[0], File("g.grd"));
    EXPECT_EQ(call.result[1], File("t.grd"));
    // The bounds are the edges of cell (2, 1, 0) written out by hand, so a mix-up of axes or
    // layers in the model reader shows as a mismatch.
    const Prism cell{150, 250, 80, 200, -300, -120};
    MagneticField field;
    field.inclination = 60;
    field.declination = -10;
    field.intensity = 52000;
    zr::GridRaster g, t;
    ASSERT_TRUE(zr::ReadGridFile(File("g.grd"), g).Ok());
    ASSERT_TRUE(zr::ReadGridFile(File("t.grd"), t).Ok());
    ASSERT_EQ(g.geometry.columns, 13);
    ASSERT_EQ(g.geometry.rows, 9);
    EXPECT_DOUBLE_EQ(g.geometry.originX, -100);
    EXPECT_DOUBLE_EQ(g.geometry.originY, -50);
    double peak = 0;
    for (int r = 0; r < g.geometry.rows; ++r)
        for (int c = 0; c < g.geometry.columns; ++c) {
            const double x = g.geometry.NodeX(c), y = g.geometry.RowY(r);
            const double eg = PrismGravity(cell, 0.4, x, y, 20), et = PrismTotalField(cell, 0.02, field, x, y, 20);
            // The tolerance is relative for magnitudes above 1 and absolute below: a value of 200
            // may differ by 2e-7, one of 0.01 by 1e-9.
            EXPECT_NEAR(g.Row(r)[std::size_t(c)], eg, 1e-9 * std::max(1.0, std::abs(eg))) << c << "," << r;
            EXPECT_NEAR(t.Row(r)[std::size_t(c)], et, 1e-9 * std::max(1.0, std::abs(et))) << c << "," << r;
            peak = std::max(peak, eg);
        }
    // Without a clear anomaly somewhere, the comparisons above would also pass on a grid of zeros.
    EXPECT_GT(peak, 0.1);
}

TEST_F(ForwardModelRun, SusceptibilityAloneWritesOnlyTheTotalField)
{
    ASSERT_TRUE(FmWriteOneCellModel(File("chi.zr3DMesh"), 0.02));
    ProcCall call;
    ASSERT_EQ(Run(
                  [&](ForwardParams& p) {
                      Extent(p);
                      p.susceptibilityModel = File("chi.zr3DMesh");
                      // A gravity path is given on purpose: the model supplied decides which set
                      // is computed, not the output name.
                      p.gravityGrid = File("g.grd");
                      p.totalFieldGrid = File("t.grd");
                  },
                  call),
              0);
    // -1 marks a set that was not computed, although the run as a whole returned 0.
    EXPECT_EQ(call.status[0], -1);
    EXPECT_TRUE(call.result[0].isEmpty());
    EXPECT_EQ(call.status[1], 0);
    EXPECT_FALSE(QFileInfo::exists(File("g.grd")));
    EXPECT_TRUE(QFileInfo::exists(File("t.grd")));
}

TEST_F(ForwardModelRun, RefusesTooManyPairsAndUnreadableModelsBeforeAnyWork)
{
    ASSERT_TRUE(FmWriteRegularModel(File("chi.zrvox"), 100));
    // Must exist before the run so that its message is recorded; it stays for the whole test, so
    // back() below reads the latest message.
    zr::ZrScriptedUi scripted;
    ProcCall call;
    // 10^5 cells at 101 × 101 nodes: more than 10^9 pairs.
    EXPECT_EQ(Run(
                  [&](ForwardParams& p) {
                      Extent(p);
                      // Comes after Extent, which would otherwise overwrite these limits.
                      p.xMin = p.yMin = 0;
                      p.xMax = p.yMax = 1000;
                      p.spacing = 10;
                      p.susceptibilityModel = File("chi.zrvox");
                      p.totalFieldGrid = File("t.grd");
                  },
                  call),
              -1);
    // Stops the test here if nothing was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QStringLiteral("pairs")));
    EXPECT_FALSE(QFileInfo::exists(File("t.grd")));
    EXPECT_EQ(call.status[1], -1);

    // The same model at 11 × 11 nodes runs: the regular cells' response.
    ProcCall coarse;
    // 121 nodes × 10^5 cells is about 1.2 × 10^7 pairs, so the station count alone separates this
    // run from the refused one.
    ASSERT_EQ(Run(
                  [&](ForwardParams& p) {
                      Extent(p);
                      p.xMin = p.yMin = 0;
                      p.xMax = p.yMax = 1000;
                      p.spacing = 100;
                      p.susceptibilityModel = File("chi.zrvox");
                      p.totalFieldGrid = File("t.grd");
                  },
                  coarse),
              0);
    zr::GridRaster t;
    ASSERT_TRUE(zr::ReadGridFile(File("t.grd"), t).Ok());
    MagneticField field;
    field.inclination = 60;
    field.declination = -10;
    field.intensity = 52000;
    const Prism cell{500, 510, 500, 510, -50, -40};
    // Column 5 is x = 5 * 100 = 500, and row 5 is the middle of 11, so y is 500 whichever way the
    // rows run.
    EXPECT_NEAR(t.Row(5)[5], PrismTotalField(cell, 0.01, field, 500, 500, 20), 1e-9);
    QFile::remove(File("t.grd"));

    QFile bad(File("bad.zr3DMesh"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("ZrGraMag3DModel_1.0\n1,2,3\n");
    // Closing flushes the text to disk before the command opens the file.
    bad.close();
    ProcCall second;
    EXPECT_EQ(Run(
                  [&](ForwardParams& p) {
                      Extent(p);
                      p.densityModel = File("bad.zr3DMesh");
                      p.gravityGrid = File("g.grd");
                  },
                  second),
              -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QStringLiteral("bad.zr3DMesh")))
        << zr::ZrUiScript::ShownMessages().back().toStdString();
    EXPECT_FALSE(QFileInfo::exists(File("g.grd")));
}

TEST_F(ForwardModelRun, DialogProposesTheGridFromTheModel)
{
    ASSERT_TRUE(FmWriteOneCellModel(File("model.zr3DMesh"), 0.02));
    zr::ZrScriptedUi scripted;
    CDlgForwardModel dialog(ForwardParams{}, {});
    // With neither a model nor an output named, OK is refused.
    EXPECT_FALSE(dialog.OnOK());
    dialog.SusceptibilityEdit()->setText(File("model.zr3DMesh"));
    // The extent comes from the model's outer edges, and the output name from the model's path
    // with "_TotalField.grd" in place of its extension; the gravity output stays empty.
    ASSERT_TRUE(dialog.ProposeFrom(File("model.zr3DMesh"), false));
    const ForwardParams p = dialog.Params();
    EXPECT_DOUBLE_EQ(p.spacing, 10);
    EXPECT_DOUBLE_EQ(p.xMin, 0);
    EXPECT_DOUBLE_EQ(p.xMax, 400);
    EXPECT_DOUBLE_EQ(p.yMax, 300);
    EXPECT_DOUBLE_EQ(p.height, 50);
    EXPECT_EQ(p.totalFieldGrid, File("model_TotalField.grd"));
    EXPECT_TRUE(p.gravityGrid.isEmpty());
    EXPECT_TRUE(dialog.OnOK());
    // The same dialog was accepted just before, so the zero spacing alone causes the refusal.
    dialog.SpacingEdit()->setText(QStringLiteral("0"));
    EXPECT_FALSE(dialog.OnOK());
}

} // namespace
