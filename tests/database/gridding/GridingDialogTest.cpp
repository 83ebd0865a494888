// The gridding dialog on a sample database: its grid must be the one the
// gridder makes of the same points, a cancelled run leaves no file, and the
// entry point answers by the result convention.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

#include "app/controls/CZrLineChart.h"
#include "database/gridding/CDlgGriding.h"
#include "database/gridding/CDlgGridingOptions.h"
#include "libs/gridding/Gridder.h"
#include "libs/raster/GridFile.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace zg = zr::gridding;

namespace griddlgtest {

// The sample database, with X and Y spread over an area so that the points
// make a surface; point 3 of "Mag" is missing on every line and line 1 has
// a missing X as well.
std::unique_ptr<ZrDataBase> MakeSurveyDb(const QString& path)
{
    // The loop below replaces 30 values per channel, so the row count asked for here and the 30
    // used there must change together.
    auto db = zrdbtest::MakeSample(QString(), {4, 30});
    // The current Z is an elevation, never the values to grid: this survey has none.
    db->SetZIndex(-1);
    for (int l = 0; l < db->GetLineCount(); ++l) {
        ZrLine* line = db->GetLine(l);
        // The sample's own values are loaded first, because their missing samples have to survive
        // the rewrite below.
        std::vector<double> x(30), y(30), mag = line->GetChannel(2)->GetChannelValues();
        for (int p = 0; p < 30; ++p) {
            x[p] = 100.0 + p * 10.0;
            y[p] = 500.0 + l * 40.0 + (p % 3);
            // Overwriting a null here would remove the gap the gridding tests rely on.
            if (mag[p] != ZR_NULL_VALUE)
                mag[p] = std::sin(p * 0.3) * 50.0 + l * 7.0;
        }
        // Y is still present in that row, so the point must be dropped on account of its X alone.
        if (l == 1)
            x[5] = ZR_NULL_VALUE;
        line->GetChannel(0)->SetChannelData(x.data(), 30);
        line->GetChannel(1)->SetChannelData(y.data(), 30);
        line->GetChannel(2)->SetChannelData(mag.data(), 30);
    }
    db->SelectedAll(false);
    db->SelectLine(0, true);
    db->SelectLine(2, true);
    // With an empty path the database stays in memory and no file is saved.
    if (!path.isEmpty()) {
        db->SetDbPath(path);
        db->SaveFile();
    }
    return db;
}

// The points of `lines`, read straight from the channels.
std::vector<zg::DataPoint> PointsOf(ZrDataBase& db, std::initializer_list<int> lines)
{
    // The reference for the dialog's own point collection, made without calling it. Points go line
    // by line and row by row, so the gridder gets them in a fixed order.
    std::vector<zg::DataPoint> pts;
    for (int l : lines) {
        ZrLine* line = db.GetLine(l);
        const auto x = line->GetChannel(0)->GetChannelValues();
        const auto y = line->GetChannel(1)->GetChannelValues();
        const auto z = line->GetChannel(2)->GetChannelValues();
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != ZR_NULL_VALUE && y[i] != ZR_NULL_VALUE && z[i] != ZR_NULL_VALUE)
                pts.push_back({x[i], y[i], z[i]});
    }
    return pts;
}

// Fixture with a scratch folder and a newly built survey for each test. Dialogs store their inputs
// on the database, so a shared one would carry settings from test to test.
class GridingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        m_db = MakeSurveyDb(QString());
    }
    void TearDown() override
    {
        // Removes lambdas that may refer to locals of the finished test.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
    }
    // Hidden files are listed too, so a temporary file left by a stopped run is noticed even if
    // its name starts with a dot.
    QStringList Files() const { return QDir(m_dir.Path()).entryList(QDir::Files | QDir::Hidden); }

    zrtest::ScratchDir m_dir;
    std::unique_ptr<ZrDataBase> m_db;
};

} // namespace griddlgtest

using namespace griddlgtest;

TEST_F(GridingDialog, StartsOnTheDatabaseCoordinatesAndProjectFolder)
{
    CDlgGriding dlg(m_db.get(), m_dir.Path());
    EXPECT_EQ(dlg.XCombo()->currentText(), "X");
    EXPECT_EQ(dlg.YCombo()->currentText(), "Y");
    // With no current Z set, the first proposal must skip the two coordinate columns and reach
    // "Mag".
    EXPECT_EQ(dlg.ValueCombo()->currentText(), "Mag");
    // Both sides go through QFileInfo, so that separators or a relative form do not decide the
    // comparison.
    EXPECT_EQ(QFileInfo(dlg.OutputEdit()->text()).absolutePath(), QFileInfo(m_dir.Path()).absoluteFilePath());
    EXPECT_TRUE(dlg.OutputEdit()->text().endsWith(".grd"));
}

TEST_F(GridingDialog, ProposesCoordinatesByNameAndAValueColumnThatIsNoCoordinate)
{
    // Columns are numbered in the order they are added below: Station 0, Northing 1, Easting 2,
    // Elevation 3, Grav 4. The pair {3, 1} therefore means Elevation and Northing.
    const struct {
        int currentX, currentY;
        const char* x;
        const char* y;
        const char* value;
    } cases[] = {
        {-1, -1, "Easting", "Northing", "Grav"},  // no current pair: the names tell
        {3, 1, "Elevation", "Northing", "Grav"},  // the current pair, whatever its names
    };
    for (const auto& c : cases) {
        ZrDataBase db;
        for (const char* name : {"Station", "Northing", "Easting", "Elevation", "Grav"})
            db.AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
        db.SetXIndex(c.currentX);
        db.SetYIndex(c.currentY);
        CDlgGriding dlg(&db, m_dir.Path());
        EXPECT_EQ(dlg.XCombo()->currentText(), c.x);
        EXPECT_EQ(dlg.YCombo()->currentText(), c.y);
        // Grav comes last, so taking the first free column would give Station. In the second case
        // Easting is free too and must still be passed over.
        EXPECT_EQ(dlg.ValueCombo()->currentText(), c.value);
    }
}

TEST_F(GridingDialog, GridEqualsTheGridderOnTheSamePoints)
{
    struct Case {
        // Index in the lines combo: 0 is the current line, 1 the selected lines, 2 all of them. An
        // empty cell or radius asks for the default.
        int lines;  // LineScope
        std::initializer_list<int> expectedLines;
        QString cell, radius, power;
        int method = zg::GRIDING_METHOD_IDW;
    };
    const Case cases[] = {
        {2, {0, 1, 2, 3}, "", "", "2"},
        {1, {0, 2}, "7.5", "120", "3"},
        {0, {0}, "", "", "2"},  // the current line is the first
        {2, {0, 1, 2, 3}, "20", "", "2", zg::GRIDING_METHOD_KRIGING},
    };
    for (const Case& c : cases) {
        // Named by scope, so the last case writes over the grid of the first, and its values must
        // be the new ones.
        const QString out = m_dir.File(QStringLiteral("mag%1.grd").arg(c.lines));
        CDlgGriding dlg(m_db.get(), m_dir.Path());
        dlg.LinesCombo()->setCurrentIndex(c.lines);
        dlg.MethodCombo()->setCurrentIndex(c.method);
        // Fields are set even when empty: a new dialog starts with the inputs of the previous run,
        // and "7.5" from the second case would otherwise reach the third.
        dlg.CellEdit()->setText(c.cell);
        dlg.RadiusEdit()->setText(c.radius);
        dlg.PowerEdit()->setText(c.power);
        dlg.OutputEdit()->setText(out);
        ASSERT_TRUE(dlg.OnOK()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();

        // The expected lines are written out in the table, not taken from the dialog, so a wrong
        // reading of the scope shows up.
        const std::vector<zg::DataPoint> pts = PointsOf(*m_db, c.expectedLines);
        // The default extent is the data's, the default cell a hundredth of
        // the longer side.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const auto& p : pts) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Read after OnOK(), so this is the geometry the run used.
        const zr::GridGeometry g = dlg.Geometry();
        EXPECT_EQ(g.originX, minX);
        EXPECT_EQ(g.originY, minY);
        // Over all four lines X runs from 100 to 390 and Y from 500 to 622, so the longer side is
        // 290 and the default cell 2.9.
        const double cell = c.cell.isEmpty() ? std::max(maxX - minX, maxY - minY) / 100.0 : c.cell.toDouble();
        EXPECT_DOUBLE_EQ(g.cellWidth, cell);
        EXPECT_EQ(dlg.Param().dPower, c.power.toDouble());
        // For the same extent the diagonal is about 314.6, which gives a default radius of 315.
        const double radius = c.radius.isEmpty() ? std::ceil(std::hypot(maxX - minX, maxY - minY)) : c.radius.toDouble();
        EXPECT_EQ(dlg.Param().dRadiusX, radius);
        EXPECT_EQ(dlg.Param().dRadiusY, radius);

        EXPECT_EQ(dlg.Param().nMethod, c.method);
        // Members not set here keep their defaults. The dialog must therefore not alter other
        // settings that affect the grid, for kriging in particular.
        GridingParam param;
        param.nMethod = c.method;
        param.dPower = c.power.toDouble();
        param.dRadiusX = param.dRadiusY = radius;
        std::vector<double> expected;
        // The gridder runs on the reference points with the dialog's geometry; its output is what
        // the file has to contain.
        ASSERT_EQ(zg::GridPoints(pts, g, param, {}, expected, nullptr), zg::GridStatus::Ok);

        zr::GridRaster written;
        ASSERT_TRUE(zr::ReadGridFile(out, written).Ok());
        EXPECT_EQ(written.geometry.columns, g.columns);
        EXPECT_EQ(written.geometry.rows, g.rows);
        ASSERT_EQ(written.values.size(), expected.size());
        int valid = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            // The file may hold another null than the geometry's, so a huge magnitude is enough at
            // these nodes.
            if (expected[i] == g.nullValue) {
                EXPECT_GT(std::fabs(written.values[i]), 1e15) << i;
                continue;
            }
            ++valid;
            // The tolerance grows with the value: 1e-9 up to magnitude 1, and 5e-8 for a node of
            // 50.
            EXPECT_NEAR(written.values[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << i;
        }
        // Two grids of nothing but nulls would agree as well, so at least one real node is
        // required.
        EXPECT_GT(valid, 0);
    }
}

TEST_F(GridingDialog, CancelLeavesNoFileAndAnExistingOneUntouched)
{
    // Cancelled while reading the points (first progress stage) and while
    // gridding (second stage).
    for (int cancelStage : {1, 2}) {
        for (bool existing : {false, true}) {
            const QString out = m_dir.File(QStringLiteral("cancel.grd"));
            // The previous round may have left its old grid here, which would spoil the round that
            // starts without a file.
            QFile::remove(out);
            if (existing) {
                QFile f(out);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("old grid");
            }
            // Taken after the old file is in place, so the later comparison exposes added as well
            // as removed files.
            const QStringList before = Files();
            CDlgGriding dlg(m_db.get(), m_dir.Path());
            int stage = 0, steps = 0;
            zr::ZrToolProgress progress;
            progress.begin = [&](const QString&, int) {
                ++stage;
                // Counting starts again in each stage, so the final count belongs to the stage
                // that was cancelled.
                steps = 0;
            };
            // In the gridding stage the second answer cancels, so the run
            // has started and is stopped from inside; kriging on a fine grid
            // runs long enough to be asked.
            progress.step = [&](long long, long long) {
                ++steps;
                // For stage 1 the first answer is false. For stage 2 the answers during reading
                // are true, then true once and false at the second step.
                return stage != cancelStage || (stage == 2 && steps < 2);
            };
            progress.end = [] {};
            dlg.SetProgress(progress);
            if (cancelStage == 2) {
                dlg.MethodCombo()->setCurrentIndex(1);
                // At 0.5 the width of 290 takes 581 columns, enough work for a second progress
                // call.
                dlg.CellEdit()->setText("0.5");
            }
            dlg.OutputEdit()->setText(out);
            EXPECT_FALSE(dlg.OnOK());
            EXPECT_TRUE(dlg.WasCancelled());
            // The dialog must not count as accepted, or a caller would go on to open a grid that
            // was not written.
            EXPECT_EQ(dlg.result(), 0);
            EXPECT_EQ(stage, cancelStage);
            // These exact counts show that the run does not ask again once it was told to stop.
            EXPECT_EQ(steps, cancelStage == 2 ? 2 : 1);
            EXPECT_EQ(Files(), before) << cancelStage << existing;
            if (existing) {
                QFile f(out);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                // The old bytes must survive, so the target may not be truncated before the new
                // grid is complete.
                EXPECT_EQ(f.readAll(), QByteArray("old grid"));
            }
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
        }
    }
}

TEST_F(GridingDialog, RefusesWhatCannotBeGridded)
{
    struct Case {
        const char* what;
        int lines;
        QString cell, minX, maxX, output;
    };
    const QString ok = m_dir.File("r.grd");
    // Each case spoils one input. A cell of 1e-6 on 290 by 122 would need about 3.5e16 nodes, and
    // 400 to 200 puts the lower X limit above the upper.
    const Case cases[] = {
        {"cell too small", 2, "1e-6", "", "", ok},
        {"negative cell", 2, "-3", "", "", ok},
        {"inverted extent", 2, "", "400", "200", ok},
        {"missing folder", 2, "", "", "", m_dir.File("no/such/folder/r.grd")},
        {"empty output", 2, "", "", "", ""},
    };
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        CDlgGriding dlg(m_db.get(), m_dir.Path());
        dlg.LinesCombo()->setCurrentIndex(c.lines);
        dlg.CellEdit()->setText(c.cell);
        dlg.MinXEdit()->setText(c.minX);
        dlg.MaxXEdit()->setText(c.maxX);
        dlg.OutputEdit()->setText(c.output);
        EXPECT_FALSE(dlg.OnOK()) << c.what;
        // A refusal must not look like a cancel, since it comes with a message and a cancel does
        // not.
        EXPECT_FALSE(dlg.WasCancelled()) << c.what;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.what;
        // Nothing is written in this test, so the folder must stay empty; the missing subfolder is
        // not created either.
        EXPECT_TRUE(Files().isEmpty()) << c.what;
    }
    // A value column with nothing but missing samples.
    ZrDataBase empty;
    empty.AddChannel("X", ZR_STYLE_NUMERIC);
    empty.AddChannel("Y", ZR_STYLE_NUMERIC);
    empty.AddChannel("V", ZR_STYLE_NUMERIC);
    // Five rows exist but no channel data is set, so the line count is fine and the run has to
    // fail for want of points.
    empty.AddLine(5, "Line", "1");
    empty.SetXIndex(0);
    empty.SetYIndex(1);
    zr::ZrUiScript::ClearRecords();
    CDlgGriding dlg(&empty, m_dir.Path());
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(GridingDialog, EntryPointFollowsTheResultConvention)
{
    // Goes in as the project folder and comes out as the path of the grid, but only on success.
    QString path = m_dir.Path();
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(GridingDlgEx(m_db.get(), path), -1);
    EXPECT_EQ(path, m_dir.Path());

    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // A dialog of another class gives a null pointer and is rejected, so the entry point would
        // not return 1.
        auto* dlg = qobject_cast<CDlgGriding*>(&d);
        return dlg && dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_EQ(GridingDlgEx(m_db.get(), path), 1);
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    // Looks into the file itself, since the .grd ending alone does not tell the format.
    EXPECT_EQ(zr::SniffGridFileType(path), zr::GridFileNative);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_dir.Path()).absoluteFilePath());

    QString untouched = m_dir.Path();
    // No database is an error, answered with 0, which differs from the -1 of a closed dialog. The
    // path must stay as it was.
    EXPECT_EQ(GridingDlgEx(nullptr, untouched), 0);
    // Has a column but no line, so there is nothing to grid: again 0, this time with one message
    // for the user.
    ZrDataBase noLines;
    noLines.AddChannel("X", ZR_STYLE_NUMERIC);
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(GridingDlgEx(&noLines, untouched), 0);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(untouched, m_dir.Path());
}

TEST_F(GridingDialog, OptionsShowTheMeasuredVariogramAndKeepTheEdits)
{
    CDlgGriding dlg(m_db.get(), m_dir.Path());
    // The method is chosen before the options open, because it decides whether they have a
    // variogram to show.
    dlg.MethodCombo()->setCurrentIndex(zg::GRIDING_METHOD_KRIGING);
    // Filled inside the runner while the options dialog is alive and compared after it has closed.
    size_t lags = 0;
    zr::ZrModalDialog::SetRunner([&lags](QDialog& d) {
        auto* o = qobject_cast<CDlgGridingOptions*>(&d);
        if (!o)
            return int(QDialog::Rejected);
        // An empty series list is checked first, since indexing it would be undefined; 0 then
        // fails the check below with a clear result.
        lags = o->Chart()->Series().empty() ? 0 : o->Chart()->Series()[0].points.size();
        o->MaxPointsSpin()->setValue(20);
        o->RangeEdit()->setText("300");
        return o->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // Opens the options as a modal dialog, which the runner above edits and accepts at once.
    dlg.OnOptions();
    EXPECT_GT(lags, 0u);
    // The measured lags must come back with the edits: the chart and the parameters hold the same
    // number of them.
    EXPECT_EQ(dlg.Param().vecLagDistance.size(), lags);
    EXPECT_EQ(dlg.Param().nMaxPoints, 20);
    EXPECT_EQ(dlg.Param().dRange, 300.0);
    // The edits reach the run.
    dlg.OutputEdit()->setText(m_dir.File("k.grd"));
    dlg.CellEdit()->setText("25");
    ASSERT_TRUE(dlg.OnOK());
    // Checked again because OnOK() reads the widgets into the parameters and must not reset what
    // was set in the options.
    EXPECT_EQ(dlg.Param().nMaxPoints, 20);
    EXPECT_EQ(dlg.Param().dRange, 300.0);

    // Inverse distance: the power set in the options shows in the dialog.
    // (The dialog remembers kriging from the run above: choose inverse distance.)
    CDlgGriding idw(m_db.get(), m_dir.Path());
    idw.MethodCombo()->setCurrentIndex(zg::GRIDING_METHOD_IDW);
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* o = qobject_cast<CDlgGridingOptions*>(&d);
        if (!o)
            return int(QDialog::Rejected);
        // Inverse distance uses no variogram, so none may be drawn.
        EXPECT_TRUE(o->Chart()->Series().empty());
        o->PowerEdit()->setText("4.5");
        return o->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    idw.OnOptions();
    // The power can be edited in two places. If the dialog's own field kept its old text, the run
    // would read that and lose the new value.
    EXPECT_EQ(idw.PowerEdit()->text(), "4.5");
}

// The inputs of a grid written come back in the next run on the same
// database, the columns by name and the output in the folder last written to.
TEST_F(GridingDialog, RemembersItsInputsOnTheDatabase)
{
    // The folder has to exist beforehand, as a missing output folder is refused.
    ASSERT_TRUE(QDir(m_dir.Path()).mkpath("grids"));
    {
        // The block ends the first dialog before the next is built, so the inputs can only pass
        // through the database.
        CDlgGriding dlg(m_db.get(), m_dir.Path());
        dlg.LinesCombo()->setCurrentIndex(1);
        dlg.MethodCombo()->setCurrentIndex(0);
        dlg.CellEdit()->setText("7.5");
        dlg.RadiusEdit()->setText("120");
        dlg.PowerEdit()->setText("3");
        dlg.OutputEdit()->setText(m_dir.File("grids/mag.grd"));
        ASSERT_TRUE(dlg.OnOK()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    }
    // Same database object, no settings file: it was never saved to disk, so the inputs are kept
    // in memory with it.
    CDlgGriding again(m_db.get(), m_dir.Path());
    EXPECT_EQ(again.XCombo()->currentText(), "X");
    EXPECT_EQ(again.ValueCombo()->currentText(), "Mag");
    EXPECT_EQ(again.LinesCombo()->currentIndex(), 1);
    EXPECT_EQ(again.CellEdit()->text(), "7.5");
    EXPECT_EQ(again.RadiusEdit()->text(), "120");
    EXPECT_EQ(again.PowerEdit()->text(), "3");
    // Compares the folder alone; the proposed file name is left open.
    EXPECT_EQ(QFileInfo(again.OutputPath()).absolutePath(), QFileInfo(m_dir.File("grids")).absoluteFilePath());

    // A cancelled run remembers nothing.
    {
        CDlgGriding cancelled(m_db.get(), m_dir.Path());
        cancelled.CellEdit()->setText("99");
        // Leaves through the cancel path after an edit, without OnOK(), so "99" must not be
        // stored.
        cancelled.reject();
    }
    CDlgGriding third(m_db.get(), m_dir.Path());
    // Still the cell size of the last grid written, neither the cancelled "99" nor an empty field.
    EXPECT_EQ(third.CellEdit()->text(), "7.5");
}
