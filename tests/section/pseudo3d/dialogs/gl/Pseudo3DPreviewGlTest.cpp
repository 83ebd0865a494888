// The pseudo-3-D preview under Xvfb: a drag writes the angles into the
// dialog, the wheel zooms back to where it was, and a frame shows the
// sections' colours inside the grey box. Skipped where there is no OpenGL.
#include "../Pseudo3DDialogTestSupport.h"

#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/dialogs/CChartPseudo3D.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zr::pseudo3d;

namespace {

// Runs during static initialisation, before main and so before a test can create a GL widget.
// SetUp checks the flag, which ties the fixture to this step.
const bool kP3dFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

// The helpers come in by protected inheritance: TEST_F makes a subclass for a test body, so the
// body can still reach them.
class Pseudo3DPreviewGlTest : public ::testing::Test, protected p3ddlg::DialogPage {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kP3dFormatInstalled);
        // A skip returns from SetUp at once and the test body does not run, so scripting is
        // switched on only where a test follows.
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
        zr::ZrUiScript::SetScripted(true);
    }
    // gtest calls this after a skip as well; switching off scripting that was not on changes
    // nothing.
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // Sends press, one move over the whole distance, and release. sendEvent delivers
    // synchronously, so the chart has its new angles when this returns.
    static void Drag(QWidget* w, QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(w->mapToGlobal(from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // Qt's convention for a move: no button caused the event, while the left one is listed as
        // held. On the release below it is the other way round.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    static void Wheel(QWidget* w, int delta)
    {
        // A delta of 120 is one notch of an ordinary wheel in Qt's units of an eighth of a degree.
        // The position is fixed, so steps forward and back act at the same point.
        const QPointF at(20, 20);
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    }
};

TEST_F(Pseudo3DPreviewGlTest, ADragOf36PixelsToTheRightTurnsTheDeclinationBy10AndShowsIt)
{
    auto d = Open();
    d->Sections.push_back(p3ddlg::BuiltCdiSection(0.0, 3, 2, "L10", &db, 0));
    // The preview has to come before the drag: without it the dialog's boxes do not follow the
    // chart, as the next test shows.
    ASSERT_TRUE(d->OnPreview());
    CChartPseudo3D* chart = d->PreviewChart();
    ASSERT_TRUE(chart->HasGl());
    Drag(chart, QPoint(50, 60), QPoint(86, 60));
    // 36 pixels for 10 degrees is 3.6 pixels per degree, so 30 becomes 40. The drag keeps y at 60,
    // which leaves the inclination at 30.
    EXPECT_DOUBLE_EQ(chart->Declination, 40.0);
    EXPECT_DOUBLE_EQ(chart->Inclination, 30.0);
    EXPECT_EQ(d->m_declination->text(), "40");
    EXPECT_EQ(d->m_inclination->text(), "30");
}

TEST_F(Pseudo3DPreviewGlTest, BeforeThePreviewADragTurnsTheViewButNotTheDialogsBoxes)
{
    auto d = Open();
    CChartPseudo3D* chart = d->PreviewChart();
    // 36 pixels right and 36 down add 10 degrees to both angles, here counted from 0 because the
    // dialog's 30 has not reached the chart yet.
    Drag(chart, QPoint(50, 60), QPoint(86, 96));
    EXPECT_DOUBLE_EQ(chart->Declination, 10.0);
    EXPECT_DOUBLE_EQ(chart->Inclination, 10.0);
    EXPECT_EQ(d->m_declination->text(), "30");
}

TEST_F(Pseudo3DPreviewGlTest, ThreeWheelStepsForwardAndBackRestoreTheZoom)
{
    CChartPseudo3D chart;
    const double start = chart.Zoom;
    for (int i = 0; i < 3; ++i)
        Wheel(&chart, 120);
    // One step multiplies the zoom by 1.2, so three give 1.728 times the start. The tolerance
    // allows for rounding in the repeated products.
    EXPECT_NEAR(chart.Zoom, start * 1.2 * 1.2 * 1.2, 1e-12);
    for (int i = 0; i < 3; ++i)
        Wheel(&chart, -120);
    EXPECT_NEAR(chart.Zoom, start, 1e-12);
}

TEST_F(Pseudo3DPreviewGlTest, AFrameShowsTheClassColoursInsideTheGreyBox)
{
    // Declared before the chart and therefore destroyed after it, so the sections outlive the
    // chart that draws them.
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(p3ddlg::BuiltCdiSection(0.0, 4, 3, "L10", &db, 0));
    sections.push_back(p3ddlg::BuiltCdiSection(60.0, 4, 3, "L20", &db, 1));
    // The classes are built over both sections together and before SetSections, so the chart gets
    // cells that already have their colours.
    ASSERT_TRUE(BuildPseudo3DColorClasses(sections, kPseudo3DCommonBar, kPseudo3DLinear, dir.filePath("four.tbl")));
    CChartPseudo3D chart;
    chart.resize(320, 240);
    chart.Inclination = 30;
    chart.Declination = 30;
    chart.SetSections(sections);
    chart.show();
    QApplication::processEvents();
    const QImage frame = chart.GrabFrame();
    ASSERT_FALSE(frame.isNull());
    int coloured = 0, grey = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            // The gap between the strongest and weakest channel tells colour from grey: (200, 40,
            // 40) gives 160 and counts as coloured, (128, 128, 128) gives 0 and counts as grey.
            // White fails the limit of 200, and spreads from 12 to 60 count as neither, which
            // leaves out blended edges.
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 60)
                ++coloured;
            else if (c.red() < 200 && c.red() > 60 && spread < 12)
                ++grey;
        }
    // Lower bounds rather than exact counts, since smoothing and line drawing differ between
    // OpenGL drivers.
    EXPECT_GT(coloured, 500) << "the cells in their class colours";
    EXPECT_GT(grey, 100) << "the grey box and axes";
    EXPECT_GE(chart.FramesDrawn(), 1);
    // A label of size 0.6 is 6 pixels high, one of 0.05 one pixel.
    EXPECT_EQ(ChartTextHeight(0.6), 6);
    EXPECT_EQ(ChartTextHeight(0.05), 1);
}

// A grid section laid out as the gridder does (rows outer), on a line that
// turns after its fourth node, with values varying over every cell, a hole
// and a column without values.
std::unique_ptr<Pseudo3DBase> PreviewGridSection(double y0, int columns, int rows)
{
    auto s = std::make_unique<Pseudo3D_Griding>();
    s->Built = 1;
    std::vector<double> nx, ny;
    // One node more than there are columns. After node 4 the step is (6, 8), whose length is 10
    // like the steps before it, so the line turns but the column width stays the same. Node 6 lies
    // at (52, y0 + 16).
    for (int c = 0; c <= columns; ++c) {
        nx.push_back(c <= 4 ? 10.0 * c : 40.0 + 6.0 * (c - 4));
        ny.push_back(c <= 4 ? y0 : y0 + 8.0 * (c - 4));
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SectionCell cell;
            // Row 3 spans -65 to -60. The corners run round the cell: lower left, lower right,
            // upper right, upper left.
            const double z0 = -80.0 + 5.0 * r, z1 = z0 + 5.0;
            cell.Corners = {Pseudo3DPoint{nx[c], ny[c], z0}, Pseudo3DPoint{nx[c + 1], ny[c + 1], z0},
                            Pseudo3DPoint{nx[c + 1], ny[c + 1], z1}, Pseudo3DPoint{nx[c], ny[c], z1}};
            // Column 7 has no values at all, and the cell at column 2, row 3 is a single hole.
            // Other values lie in 0 to 19; column 5, row 2 gives 41 % 20 = 1.
            cell.Value = (c == 7 || (c == 2 && r == 3)) ? kPseudo3DNull : double((c * 7 + r * 3) % 20);
            s->Cells.push_back(cell);
        }
    // The extent is set by hand to match the nodes and rows above; with 16 rows ZMax comes to 0.
    s->StartX = 0.0;
    s->StartY = y0;
    s->EndX = nx.back();
    s->EndY = ny.back();
    s->ZMin = -80.0;
    s->ZMax = -80.0 + 5.0 * rows;
    return s;
}

TEST_F(Pseudo3DPreviewGlTest, TexturedColumnsDrawTheSamePictureAsCellByCell)
{
    {
        // The enclosing block closes the file, and so flushes it, before the colour classes are
        // built from it. Row 3 reads 36 219 35; the blue steps of 97 modulo 256 keep neighbouring
        // classes well apart.
        QFile f(dir.filePath("twenty.tbl"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Red Green Blue\n");
        for (int i = 0; i < 20; ++i)
            f.write(QStringLiteral("%1 %2 %3\n").arg(12 * i).arg(255 - 12 * i).arg((97 * i) % 256).toLatin1());
    }
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(PreviewGridSection(0.0, 24, 16));
    sections.push_back(PreviewGridSection(-60.0, 24, 16));
    // Uneven columns beside the grid: they stay cells.
    sections.push_back(p3ddlg::BuiltCdiSection(-120.0, 6, 4, "L30", &db, 0));
    // Only cells whose first corner is at -80 are changed, and this must happen before
    // SetSections. The empty strips[2] expected below depends on it.
    for (SectionCell& c : sections.back()->Cells)
        if (c.Corners[0].Z == -80.0)
            c.Corners[2].Z = c.Corners[3].Z = -72.0;
    ASSERT_TRUE(
        BuildPseudo3DColorClasses(sections, kPseudo3DCommonBar, kPseudo3DLinear, dir.filePath("twenty.tbl")));

    CChartPseudo3D chart;
    chart.resize(400, 300);
    chart.Inclination = 20;
    chart.Declination = -25;
    chart.show();
    QApplication::processEvents();
    struct Way {
        const char* name;
        bool textured;
        int limit;
    };
    // The first way gives the reference picture, and frames keeps this order so that an index fits
    // both arrays. The limit of 4 is below the grids' 24 columns and 16 rows.
    const Way ways[] = {{"cell by cell", false, -1}, {"textured", true, -1}, {"too wide a strip", true, 4}};
    std::vector<QImage> frames;
    for (const Way& way : ways) {
        // The limit is static, shared by all charts. It is set before SetSections and put back to
        // -1 before the assertions, so an early return cannot carry it into another test.
        CChartPseudo3D::SetStripTextureLimitForTest(way.limit);
        chart.TexturedColumns = way.textured;
        chart.SetSections(sections);
        // Applied after SetSections in each pass. If the zoom carried over, the passes would run
        // at 1.8, 3.24 and 5.832 times and the frames could not be compared.
        chart.Zoom *= 1.8;
        frames.push_back(chart.GrabFrame().convertToFormat(QImage::Format_RGB32));
        CChartPseudo3D::SetStripTextureLimitForTest(-1);
        ASSERT_FALSE(frames.back().isNull()) << way.name;
        if (way.textured) {
            // Both grids as strips, the uneven section as cells.
            EXPECT_EQ(chart.Scene().strips[0].size(), 1u) << way.name;
            EXPECT_EQ(chart.Scene().strips[1].size(), 1u) << way.name;
            EXPECT_TRUE(chart.Scene().strips[2].empty()) << way.name;
        }
    }
    int coloured = 0;
    for (int y = 0; y < frames[0].height(); ++y)
        for (int x = 0; x < frames[0].width(); ++x) {
            const QColor c = frames[0].pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                ++coloured;
        }
    // The limits below are fractions of this count, so it must be large enough to mean something:
    // 5001 coloured pixels allow 50 misplaced and 1250 differing ones.
    ASSERT_GT(coloured, 5000) << "the cells fill a good part of the frame";
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QImage& reference = frames[0];
    for (std::size_t w = 1; w < frames.size(); ++w) {
        int differing = 0, misplaced = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const QRgb p = frames[w].pixel(x, y);
                if (near(p, reference.pixel(x, y)))
                    continue;
                ++differing;
                // Where the cells' own edges are smoothed, the texture shows
                // one of the two cells: a colour right next to the pixel.
                bool nearby = false;
                // Looks through the 3 by 3 block round the pixel and stops at the first match.
                // valid() comes first in the condition, so pixel() is not asked for points beyond
                // the image border.
                for (int dy = -1; dy <= 1 && !nearby; ++dy)
                    for (int dx = -1; dx <= 1 && !nearby; ++dx)
                        nearby = reference.valid(x + dx, y + dy) && near(p, reference.pixel(x + dx, y + dy));
                if (!nearby)
                    ++misplaced;
            }
        // Smoothed lines of the box blend differently over such edges; a
        // cell out of place would give whole cells of misplaced pixels.
        EXPECT_LE(misplaced, coloured / 100) << ways[w].name;
        EXPECT_LE(differing, coloured / 4) << ways[w].name << ": only pixels on the edges between cells";
    }
}

} // namespace
