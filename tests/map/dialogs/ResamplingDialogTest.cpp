/*
 * Drives the resampling dialog without showing it: a fixture supplies two grids by path and a
 * scratch folder, and the tests set the controls, call OnOK and read back the file written. Sizes
 * and values are checked against the grid's extent and a direct call of the resampler. Cancelled,
 * refused and declined runs are checked for what they leave on disk. Messages and file pickers are
 * answered from a script, so an answer has to be pushed before the call that asks for it. The last
 * two tests compare the texts of the statistics dialog with figures worked out by hand.
 */
#include "libs/raster/CGrdData.h"
#include "map/dialogs/CDlgGridResampling.h"
#include "map/dialogs/CDlgGridStatistics.h"
#include "map/dialogs/GridResample.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The values run from -3.0 to 21.0 in steps of 1.5 and start again after 17 nodes. As 17 is no
// multiple of the widths used, neighbouring rows differ: with 12 columns the second row starts at
// 12 * 1.5 - 3 = 15.0. The corner lies away from zero, so an origin that got lost would be
// noticed.
CGrdData RampGrid(int columns, int rows, double w, double h)
{
    CGrdData g;
    g.SetCols(columns);
    g.SetRows(rows);
    g.SetXllCorner(500.0);
    g.SetYllCorner(-40.0);
    g.SetXCellSize(w);
    g.SetYCellSize(h);
    std::vector<double> v(size_t(columns) * size_t(rows));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i % 17) * 1.5 - 3.0;
    EXPECT_TRUE(g.SetGrdData(std::move(v)));
    return g;
}

class ResamplingDialog : public ::testing::Test {
protected:
    // Also called in the middle of a test to restore the grids, so it has to work when they are
    // already there; assigning by key does. The language is set first because the tests compare
    // English messages.
    void SetUp() override
    {
        zr::SetLanguage(1);
        grids["/grids/a.grd"] = RampGrid(12, 9, 25.0, 20.0);
        grids["/grids/b.grd"] = RampGrid(6, 5, 3.0, 4.0);
    }

    // The dialog gets a lookup into `grids`, which returns null for an unknown path, so it must
    // not outlive the fixture. The last argument of SetGridList makes b.grd, index 1, the active
    // grid.
    std::unique_ptr<CDlgGridResampling> Make(zr::ZrToolProgress progress = {})
    {
        auto dlg = std::make_unique<CDlgGridResampling>([this](const QString& p) -> const CGrdData* {
            const auto it = grids.find(p);
            return it == grids.end() ? nullptr : &it->second;
        });
        dlg->SetProgress(std::move(progress));
        dlg->SetGridList({QStringLiteral("/grids/a.grd"), QStringLiteral("/grids/b.grd")}, 1);
        dlg->SetOutputFolder(dir.Path());
        return dlg;
    }

    std::map<QString, CGrdData> grids;
    zrtest::ScratchDir dir;
    zr::ZrScriptedUi scripted;
};

TEST_F(ResamplingDialog, OpensWithTheActiveGridAndItsSmallerSpacing)
{
    auto dlg = Make();
    EXPECT_EQ(dlg->GridList()->count(), 2);
    EXPECT_EQ(dlg->GridList()->itemText(0), QStringLiteral("a.grd"));
    EXPECT_EQ(dlg->GridList()->currentIndex(), 1);
    // The cells of b.grd are 3 by 4, and the smaller side is shown. Choosing a.grd, with cells of
    // 25 by 20, has to refresh the text to 20.
    EXPECT_EQ(dlg->OriginalSpacingEdit()->text(), QStringLiteral("3.000000"));
    dlg->GridList()->setCurrentIndex(0);
    EXPECT_EQ(dlg->OriginalSpacingEdit()->text(), QStringLiteral("20.000000"));
    EXPECT_EQ(dlg->MethodList()->currentIndex(), 0);
    EXPECT_EQ(dlg->MethodList()->count(), 3);
    EXPECT_EQ(dlg->OutputCombo()->currentText(), QStringLiteral("Resampled Grid.grd"));
    EXPECT_EQ(dlg->OutputCombo()->count(), 2);
    EXPECT_TRUE(dlg->SpacingEdit()->text().isEmpty());
}

// The file written holds what the resampler computes for every method,
// under a name that gained its extension.
TEST_F(ResamplingDialog, WritesTheResampledGridForEveryMethod)
{
    for (int method = 0; method < 3; ++method) {
        auto dlg = Make();
        // Make() starts on b.grd, but the sizes below are worked out for a.grd.
        dlg->GridList()->setCurrentIndex(0);
        // The blanks around the number are deliberate: the spacing is still read as 30.
        dlg->SpacingEdit()->setText(QStringLiteral(" 30 "));
        dlg->MethodList()->setCurrentIndex(method);
        const QString name = QStringLiteral("out%1").arg(method);
        dlg->OutputCombo()->setCurrentText(name);
        ASSERT_TRUE(dlg->OnOK());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        const QString path = dir.File(name + QStringLiteral(".grd"));
        EXPECT_EQ(QFileInfo(dlg->OutputPath()), QFileInfo(path));

        zr::GridRaster read;
        ASSERT_TRUE(zr::ReadGridFile(path, read).Ok()) << method;
        zr::GridGeometry want;
        std::vector<double> values;
        // The expected grid is computed here with the same spacing and method and no progress, so
        // the file is compared with the resampler's own output node by node.
        ASSERT_EQ(zr::ResampleGrid(grids["/grids/a.grd"], 30.0, zr::ResampleMethod(method), {}, want, values),
                  zr::ResampleStatus::Done);
        EXPECT_EQ(read.geometry.columns, 10);  // 12 * 25 / 30
        EXPECT_EQ(read.geometry.rows, 6);      // 9 * 20 / 30
        EXPECT_DOUBLE_EQ(read.geometry.originX, 500.0);
        EXPECT_DOUBLE_EQ(read.geometry.originY, -40.0);
        EXPECT_DOUBLE_EQ(read.geometry.cellWidth, 30.0);
        ASSERT_EQ(read.values.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(read.values[i], values[i]) << method << " " << i;
    }
}

TEST_F(ResamplingDialog, CancelledRunLeavesNoFileAndEndsCancelled)
{
    int begun = 0, ended = 0, steps = 0;
    zr::ZrToolProgress progress;
    progress.begin = [&](const QString&, int) { ++begun; };
    // Goes on after the first report and cancels at the second. `steps` ending at 2 shows that the
    // run asked no further once it was told to stop.
    progress.step = [&](long long, long long) { return ++steps < 2; };
    progress.end = [&] { ++ended; };
    auto dlg = Make(progress);
    // Spacing 1 turns the 18 by 20 extent of b.grd into 18 columns and 20 rows, enough for a
    // second progress report.
    dlg->SpacingEdit()->setText(QStringLiteral("1"));
    // OnOK returns true although nothing was written: it tells that the dialog has ended, and
    // result() tells how.
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(dlg->OutputPath().isEmpty());
    // Hidden files are listed too, so a partly written temporary file would be caught.
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Each refusal keeps the dialog open with a message and writes nothing.
TEST_F(ResamplingDialog, RefusalsKeepTheDialogOpen)
{
    // A null `message` means that only the number of messages is checked, not the text.
    struct Case {
        const char* spacing;
        const char* grid;  // the path the lookup no longer knows, if any
        const char* message;
    } cases[] = {
        {"", nullptr, nullptr},                    // the spacing check names the control
        {"abc", nullptr, nullptr},
        {"0", nullptr, "greater than zero"},
        {"-2", nullptr, "greater than zero"},
        {"1e-9", nullptr, "too small"},
        {"1e12", nullptr, "no node"},
        {"1", "/grids/b.grd", "The grid was not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        auto dlg = Make();
        // Erased after Make(), so the dialog still lists the grid and finds it missing only when
        // OK looks it up.
        if (c.grid)
            grids.erase(QString::fromUtf8(c.grid));
        // Drops the messages of the case before, so that exactly one can be expected from this
        // one.
        zr::ZrUiScript::ClearRecords();
        dlg->SpacingEdit()->setText(QString::fromUtf8(c.spacing));
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(dlg->result(), 0);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        if (c.message)
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.message)))
                << zr::ZrUiScript::ShownMessages().front().toStdString();
        EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
        // Puts back a grid that the case erased, so a case added after it finds both again.
        SetUp();
    }
}

TEST_F(ResamplingDialog, ExistingOutputIsReplacedOnlyAfterYes)
{
    const QString path = dir.File(QStringLiteral("Resampled Grid.grd"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    auto dlg = Make();
    dlg->SpacingEdit()->setText(QStringLiteral("2"));
    // One answer is queued for each OnOK. After the no, the same dialog stays usable, and the
    // second OnOK asks again and takes the yes.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnOK());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep"));
    }
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    zr::GridRaster read;
    ASSERT_TRUE(zr::ReadGridFile(path, read).Ok());
    EXPECT_EQ(read.geometry.columns, 9);   // 6 * 3 / 2
    EXPECT_EQ(read.geometry.rows, 10);     // 5 * 4 / 2
}

// The picked folder has to win over the one given by SetOutputFolder, and a name that already ends
// in .GRD must not gain a second extension.
TEST_F(ResamplingDialog, BrowseSetsNameAndFolder)
{
    auto dlg = Make();
    const QString other = dir.File(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(other));
    zr::ZrUiScript::PushFileAnswer(other + QStringLiteral("/picked.GRD"));
    dlg->OnBrowse();
    EXPECT_EQ(dlg->OutputCombo()->currentText(), QStringLiteral("picked.GRD"));
    dlg->SpacingEdit()->setText(QStringLiteral("2"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(QFileInfo(dlg->OutputPath()), QFileInfo(other + QStringLiteral("/picked.GRD")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/picked.GRD")));
}

// The figures shown equal those computed straight from the values.
TEST(GridStatisticsDialog, FiguresMatchADirectCount)
{
    zr::SetLanguage(1);
    const double null = -9999.0;
    // Four of the twelve values are null, leaving 8 valid with a sum of 17.25 and a mean of
    // 2.15625. A null counted by mistake would show at once as a minimum of -9999.
    const std::vector<double> values = {1.5, null, -2.0, 7.25, null, 3.0, 0.0, null, 10.0, -4.5, 2.0, null};
    CGrdData g;
    g.SetCols(4);
    g.SetRows(3);
    g.SetNodataValue(null);
    ASSERT_TRUE(g.SetGrdData(values.data(), qsizetype(values.size())));

    int valid = 0;
    // The limits start far outside the data, so the first valid value replaces both.
    double lo = 1e300, hi = -1e300, sum = 0.0;
    for (double v : values) {
        if (v == null)
            continue;
        ++valid;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    CDlgGridStatistics dlg;
    dlg.SetTexts(MakeGridStatisticsTexts(QStringLiteral("/data/g.grd"), g));
    const GridStatisticsTexts t = dlg.Texts();
    EXPECT_EQ(t.path, QStringLiteral("/data/g.grd"));
    EXPECT_EQ(t.validCount, QString::number(valid));
    EXPECT_EQ(t.invalidCount, QString::number(12 - valid));
    EXPECT_EQ(t.maximum, QString::asprintf("%f", hi));
    EXPECT_EQ(t.minimum, QString::asprintf("%f", lo));
    EXPECT_EQ(t.mean, QString::asprintf("%f", sum / valid));
    EXPECT_EQ(t.nullValue, QStringLiteral("-9999.000000"));
    EXPECT_EQ(dlg.FieldEdit(CDlgGridStatistics::Valid)->text(), QStringLiteral("8"));
    EXPECT_TRUE(dlg.FieldEdit(CDlgGridStatistics::Mean)->isReadOnly());
}

// Pins where the text changes from fixed to exponent form: 999999999 is still written out, while
// -1e9 is not, so the size of the number decides and not its sign.
TEST(GridStatisticsDialog, NullValueNotation)
{
    const struct {
        double null;
        const char* text;
    } cases[] = {
        {4294967295.0, "4.294967e+09"},
        {-9999.0, "-9999.000000"},
        {1.70141e38, "1.701410e+38"},
        {999999999.0, "999999999.000000"},
        {-1e9, "-1.000000e+09"},
    };
    for (const auto& c : cases) {
        // The grid holds no values at all; the null value is still put into text.
        CGrdData g;
        g.SetNodataValue(c.null);
        EXPECT_EQ(MakeGridStatisticsTexts({}, g).nullValue, QString::fromUtf8(c.text)) << c.null;
    }
}

} // namespace
