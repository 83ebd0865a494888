// The grid resampling reaches the user through the frame's command: enabled
// once installed, run over the open grid windows, and its output handed to
// the grid opener.
#include "app/project/ZrProjectFile.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/CDlgGridResampling.h"
#include "map/dialogs/ZrGridToolCommands.h"
#include "tests/app/frame/FrameTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The frame, the two grids and the scratch folder last for one test. The project folder, the
// installed tool and the dialog runner are global, so TearDown has to put each of them back.
class GridToolWiring : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The old project folder is kept for TearDown. Pointing the global one at the scratch
        // folder, with the slash at its end, is what makes the command write its output there.
        oldProjectDir = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = out.Path() + QLatin1Char('/');
        zr::InstallDatabaseCommands(*frame);
        // The grids differ in width, 8 and 9 columns of 10 units, so the size of the output tells
        // which was used: at spacing 20 the first would give 4 columns and the second gives 5.
        for (int i = 0; i < 2; ++i) {
            CGrdData& g = grids[i];
            g.SetCols(8 + i);
            g.SetRows(6);
            g.SetXCellSize(10.0);
            g.SetYCellSize(10.0);
            std::vector<double> v(size_t(g.GetCols()) * 6);
            for (size_t k = 0; k < v.size(); ++k)
                v[k] = double(k);
            ASSERT_TRUE(g.SetGrdData(std::move(v)));
        }
    }
    void TearDown() override
    {
        // The runner and the reopener in the test capture its locals by reference. The tool and
        // the runner outlive the test unless emptied here, and a later test expects to start with
        // no tool installed.
        zr::SetFrameTool(zr::kCmdGridResampling, {});
        zr::ZrModalDialog::SetRunner({});
        ProcessTools::m_strProjectDir = oldProjectDir;
        FrameTest::TearDown();
    }
    // True needs both: the frame knows the command and the state it filled in says enabled.
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }

    CGrdData grids[2];
    zrtest::ScratchDir out;
    QString oldProjectDir;
};

TEST_F(GridToolWiring, ResamplingRunsOverTheOpenGridsAndShowsItsOutputAfresh)
{
    EXPECT_FALSE(Enabled(zr::kCmdGridResampling)) << "no tool yet";
    zr::InstallGridTools();
    EXPECT_TRUE(Enabled(zr::kCmdGridResampling));

    int dialogs = 0;
    QStringList opened;
    // The written grid is shown afresh: a window already showing that file
    // would keep the old picture.
    frame->SetGridReopener([&](const QString& path, const QString& csName, const QString& proj4) {
        opened << path;
        EXPECT_TRUE(csName.isEmpty());
        EXPECT_TRUE(proj4.isEmpty());
        return true;
    });
    // Stands in for the modal loop: it fills in the dialog, presses OK and hands back the result
    // the command would have got from a user.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        ++dialogs;
        auto* dlg = qobject_cast<CDlgGridResampling*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->GridList()->count(), 2);
        // The second window was activated last, so its grid is the one preselected out of the two
        // listed.
        EXPECT_EQ(dlg->GridList()->currentText(), QStringLiteral("two.grd"));
        dlg->SpacingEdit()->setText(QStringLiteral("20"));
        dlg->OnOK();
        return dlg->result();
    });

    // Without a grid window the command only says so.
    frame->OnCommand(zr::kCmdGridResampling);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(zr::NoGridText()));

    frametest::FakeFrame* one = Add(zr::ZrDocKind::Map, QStringLiteral("/p/one.grd"), zr::kMapFrameGrid);
    frametest::FakeFrame* two = Add(zr::ZrDocKind::Map, QStringLiteral("/p/two.grd"), zr::kMapFrameGrid);
    // The windows only borrow the fixture's grids, which therefore have to outlive the command.
    one->grid = &grids[0];
    two->grid = &grids[1];
    Activate(two);
    EXPECT_TRUE(frame->OnCommand(zr::kCmdGridResampling));
    EXPECT_EQ(dialogs, 1);
    const QString written = out.File(QStringLiteral("Resampled Grid.grd"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.front()), QFileInfo(written));
    zr::GridRaster read;
    ASSERT_TRUE(zr::ReadGridFile(written, read).Ok());
    EXPECT_EQ(read.geometry.columns, 5);  // 9 * 10 / 20 = 4.5, rounded up
    EXPECT_EQ(read.geometry.rows, 3);
}

} // namespace
