// "Profile Line" from the frame: offered once a grid is open, it asks for a
// database, and the line drawn for its dialog lands in that database.
// FrameTestSupport.h builds on GoogleTest's fixture.
#include <gtest/gtest.h>

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/gridprofile/CDlgGridProfile.h"
#include "map/dialogs/gridprofile/ZrGridProfileCommands.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QLineEdit>
#include <QTableWidget>


namespace {

class GridProfileCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        grid.SetCols(5);
        grid.SetRows(4);
        grid.SetXCellSize(10.0);
        grid.SetYCellSize(10.0);
        std::vector<double> v(20);
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = double(k);
        ASSERT_TRUE(grid.SetGrdData(std::move(v)));
        db.SetDbPath(dir.File(QStringLiteral("p.zdb")));
    }
    void TearDown() override
    {
        zr::ZrOpenDialog::SetRunner({});
        FrameTest::TearDown();
    }
    bool Enabled(int id)
    {
        zr::ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }

    CGrdData grid;
    ZrDataBase db;
    zrtest::ScratchDir dir;
};

TEST_F(GridProfileCommand, OfferedWithAGridAndWritesTheDrawnLineIntoTheActiveDatabase)
{
    zr::InstallGridProfileCommands(*frame);
    EXPECT_FALSE(Enabled(zr::kCmdProfileLine)) << "no grid open";
    frametest::FakeFrame* g = Add(zr::ZrDocKind::Map, QStringLiteral("/p/mag.grd"), zr::kMapFrameGrid);
    g->grid = &grid;
    EXPECT_TRUE(Enabled(zr::kCmdProfileLine));

    int dialogs = 0;
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        ++dialogs;
        auto* dlg = qobject_cast<CDlgGridProfile*>(&d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GridTable()->rowCount(), 1);
        EXPECT_EQ(dlg->GridTable()->item(0, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(dlg->GridTable()->item(0, 1)->text(), QStringLiteral("mag"));
        dlg->StepEdit()->setText(QStringLiteral("0"));
        // These fake windows have no map view to draw on: the pick says so
        // and the dialog stays; the line is then handed over as drawn.
        dlg->OnOK();
        EXPECT_TRUE(dlg->OnLinePicked({{0, 0}, {40, 30}}));
    });

    // Without a database the command says so and shows nothing.
    EXPECT_TRUE(frame->OnCommand(zr::kCmdProfileLine));
    EXPECT_EQ(dialogs, 0);

    frametest::FakeFrame* d = Add(zr::ZrDocKind::Database, db.GetDbPath());
    d->database = &db;
    Activate(d);
    EXPECT_TRUE(frame->OnCommand(zr::kCmdProfileLine));
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(db.GetIndex(), 0);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("mag")), 0);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("Distance")), 0);
}

} // namespace
