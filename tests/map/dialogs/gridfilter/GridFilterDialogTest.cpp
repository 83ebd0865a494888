// "2D Filter" from the frame: offered while a grid window is in front, runs
// over the open grids, writes both outputs and hands them to the grid opener;
// a refused or failed run leaves the files as they were and opens nothing.
// FrameTestSupport.h builds on GoogleTest's fixture.
#include <gtest/gtest.h>

#include "libs/linedb/ProcessTools.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/gridfilter/CDlgGridFilter.h"
#include "map/dialogs/gridfilter/GridFilter.h"
#include "map/dialogs/gridfilter/ZrGridFilterCommands.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>


namespace {

class GridFilterCommand : public frametest::FrameTest {
protected:
    // The project folder is static state, so SetUp saves it before pointing it at the scratch
    // folder and TearDown puts it back. Without that, later tests in the same process would go on
    // using this test's folder.
    void SetUp() override
    {
        FrameTest::SetUp();
        oldProjectDir = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = out.Path() + QLatin1Char('/');
        grid.SetCols(6);
        grid.SetRows(5);
        grid.SetXCellSize(2.0);
        grid.SetYCellSize(2.0);
        std::vector<double> v(30);
        // The values follow no straight line, for example k = 5 gives 25 % 17 = 8 and k = 6 gives
        // 36 % 17 = 2. Smoothing therefore changes them and the remainder is not simply zero.
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = double(k * k % 17);
        // Index 7 is row 1, column 1 of the six-column grid. Being an interior node, the null
        // falls inside its neighbours' windows as well as being a node of its own.
        v[7] = grid.GetNodataValue();
        ASSERT_TRUE(grid.SetGrdData(std::move(v)));
    }
    void TearDown() override
    {
        // The runners set by the tests capture locals of the test body by reference, so the runner
        // is emptied before anything else could call it.
        zr::ZrModalDialog::SetRunner({});
        ProcessTools::m_strProjectDir = oldProjectDir;
        FrameTest::TearDown();
    }
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }

    // Fake frames are given the address of this grid, not a copy, so it has to live as long as
    // they are in use.
    CGrdData grid;
    zrtest::ScratchDir out;
    QString oldProjectDir;
};

TEST_F(GridFilterCommand, FiltersTheGridInFrontAndOpensBothOutputs)
{
    zr::InstallGridFilterCommands(*frame);
    EXPECT_FALSE(Enabled(zr::kCmdGridFilter2D)) << "no grid window";
    EXPECT_FALSE(Enabled(zr::kCmdColorTemplateTransformation)) << "no map with a legend";
    frametest::FakeFrame* map = Add(zr::ZrDocKind::Map, QStringLiteral("/p/base.map"), zr::kMapFrameMap);
    // The test never writes mag.grd itself. The values come from the grid pointer, while the path
    // supplies the name in the list and the stem of both output names.
    frametest::FakeFrame* g = Add(zr::ZrDocKind::Map, out.File(QStringLiteral("mag.grd")), zr::kMapFrameGrid);
    g->grid = &grid;
    Activate(map);
    EXPECT_FALSE(Enabled(zr::kCmdGridFilter2D)) << "a map, not a grid, in front";
    Activate(g);
    EXPECT_TRUE(Enabled(zr::kCmdGridFilter2D));

    QStringList opened;
    // The reopener records the paths in call order instead of opening windows, which lets the test
    // check that the filtered grid comes before the remainder.
    frame->SetGridReopener([&](const QString& path, const QString&, const QString&) {
        opened << path;
        return true;
    });
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CDlgGridFilter*>(&d);
        // An ASSERT cannot be used in a lambda that returns a value, so the check is an EXPECT
        // followed by an explicit return.
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->GridList()->currentText(), QStringLiteral("mag.grd"));
        // The enum value is used as the list index, so the order of the entries in the combo has
        // to match the order of GridFilterKind.
        dlg->KindList()->setCurrentIndex(int(zr::GridFilterKind::Gaussian));
        dlg->WindowEdit()->setText(QStringLiteral("5"));
        dlg->SigmaEdit()->setText(QStringLiteral("1.5"));
        dlg->OnOK();
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdGridFilter2D));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    const QString filteredPath = out.File(QStringLiteral("mag_filtered.grd"));
    const QString remainPath = out.File(QStringLiteral("mag_remainder.grd"));
    ASSERT_EQ(opened.size(), 2);
    // Comparing as QFileInfo asks whether both name the same file, so a different spelling of the
    // path does not fail the test.
    EXPECT_EQ(QFileInfo(opened[0]), QFileInfo(filteredPath));
    EXPECT_EQ(QFileInfo(opened[1]), QFileInfo(remainPath));

    zr::GridFilterParams p;
    p.kind = zr::GridFilterKind::Gaussian;
    p.window = 5;
    p.sigma = 1.5;
    std::vector<double> filtered, remainder;
    // The expected values come from a direct call with the same parameters. This test therefore
    // checks that the dialog's inputs reach the filter and that the results reach the files; the
    // arithmetic itself is checked in the filter's own tests.
    ASSERT_EQ(zr::FilterGrid(grid.Geometry(), grid.Values(), p, {}, filtered, remainder), zr::GridFilterStatus::Done);
    zr::GridRaster read;
    ASSERT_TRUE(zr::ReadGridFile(filteredPath, read).Ok());
    ASSERT_EQ(read.values.size(), filtered.size());
    for (size_t i = 0; i < filtered.size(); ++i)
        EXPECT_NEAR(read.values[i], filtered[i], 1e-9) << i;
    // The null must come back bit for bit, because nodes are recognised as null by exact
    // comparison; a tolerance would hide a marker that no longer matches.
    EXPECT_EQ(read.values[7], grid.GetNodataValue());
    ASSERT_TRUE(zr::ReadGridFile(remainPath, read).Ok());
    for (size_t i = 0; i < remainder.size(); ++i)
        EXPECT_NEAR(read.values[i], remainder[i], 1e-9) << i;
}

TEST_F(GridFilterCommand, AnOutputThatCannotBeWrittenIsReportedAndNothingOpens)
{
    zr::InstallGridFilterCommands(*frame);
    frametest::FakeFrame* g = Add(zr::ZrDocKind::Map, out.File(QStringLiteral("mag.grd")), zr::kMapFrameGrid);
    g->grid = &grid;
    Activate(g);
    int opened = 0;
    // The comparison is true from the first call on, so one expression both counts the call and
    // reports success.
    frame->SetGridReopener([&](const QString&, const QString&, const QString&) { return ++opened > 0; });
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CDlgGridFilter*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // The remainder's folder does not exist: neither file may appear.
        dlg->RemainEdit()->setText(QStringLiteral("no such folder/rest.grd"));
        // A true result means that the inputs were accepted, not that the files were written. The
        // missing folder only shows when writing is tried.
        EXPECT_TRUE(dlg->OnOK());
        return dlg->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdGridFilter2D));
    EXPECT_EQ(opened, 0);
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("rest.grd")));
    EXPECT_FALSE(QFileInfo::exists(out.File(QStringLiteral("mag_filtered.grd"))));
}

TEST_F(GridFilterCommand, RefusedInputsKeepTheDialogOpenAndCancelWritesNothing)
{
    const QString input = out.File(QStringLiteral("mag.grd"));
    // The dialog is built without a frame here. The callback resolves a listed path to its grid
    // and yields null for other paths.
    CDlgGridFilter dlg([&](const QString& path) { return path == input ? &grid : nullptr; });
    dlg.SetWorkPath(out.Path());
    dlg.SetGridList({input}, 0);
    struct Case {
        const char* window;
        const char* filtered;
        const char* remain;
    } refused[] = {{"4", "a.grd", "b.grd"},       // even window
                   {"x", "a.grd", "b.grd"},       // not a number
                   {"3", "same.grd", "same.grd"}, // one file for both
                   {"3", "mag.grd", "b.grd"}};    // over the input
    for (const Case& c : refused) {
        SCOPED_TRACE(c.window);
        dlg.WindowEdit()->setText(QString::fromLatin1(c.window));
        dlg.FilteredEdit()->setText(QString::fromLatin1(c.filtered));
        dlg.RemainEdit()->setText(QString::fromLatin1(c.remain));
        // A refusal has two signs: OnOK returns false, and the output path stays empty so that a
        // caller has nothing to open.
        EXPECT_FALSE(dlg.OnOK());
        EXPECT_TRUE(dlg.GetFilteredImagePath().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(out.File(QStringLiteral("a.grd"))));

    // Cancelled from the progress: nothing written, the dialog rejected.
    zr::ZrToolProgress progress;
    // A step that returns false asks the run to stop, and this one does so at its first call.
    progress.step = [](long long, long long) { return false; };
    dlg.SetProgress(progress);
    dlg.WindowEdit()->setText(QStringLiteral("3"));
    dlg.FilteredEdit()->setText(QStringLiteral("a"));
    dlg.RemainEdit()->setText(QStringLiteral("b"));
    zr::ZrUiScript::ClearRecords();
    // Cancelling is not a refused input, so OnOK still returns true; the Rejected result and the
    // empty path tell the caller that there is no output.
    EXPECT_TRUE(dlg.OnOK()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_TRUE(dlg.GetFilteredImagePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out.File(QStringLiteral("a.grd"))));
    EXPECT_FALSE(QFileInfo::exists(out.File(QStringLiteral("b.grd"))));
}

} // namespace
