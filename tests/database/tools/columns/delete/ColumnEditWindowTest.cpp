// The column-editing commands in a database window: they are offered in the
// menus, and a deletion leaves the profile panes on their curves.
#include <gtest/gtest.h>

#include <QListWidget>

#include "database/charts/CChartCtrl.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/profile/CDlgChartView.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/ZrColumnEditTools.h"
#include "database/tools/columns/delete/CDlgDelArrayElement.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// Sample columns: 0 X, 1 Y, 2 Mag, 3 Note, 4..6 EM[1]..EM[3].
class ColumnEditWindowTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The base set-up comes first because installing the commands dereferences the frame it
    // prepares.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallColumnEditTools();
    }
    // The tools and the dialog runner are registered outside the fixture object, so they are
    // replaced by empty functions here. Otherwise a later test could find them still installed.
    void TearDown() override
    {
        zr::SetDatabaseTool(zr::kCmdChangeFidColumn, {});
        zr::SetDatabaseTool(zr::kCmdNewFiducialColumn, {});
        using namespace zr::gridcmd;
        for (int id : {kDeleteSelectedColumns, kDeleteArray, kInsertPoint, kDeleteArrayUnit})
            SetViewTool(id, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

TEST_F(ColumnEditWindowTest, DeleteArrayUnitFromTheMainMenuKeepsTheProfileCurvesOnTheirColumns)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    for (int id : {zr::kCmdChangeFidColumn, zr::kCmdNewFiducialColumn, 33461})
        EXPECT_TRUE(zr::IsDatabaseCommandEnabled(*frame, id)) << id;
    // Once installed, these grid commands no longer count as tools still to come.
    for (int id : {zr::gridcmd::kDeleteSelectedColumns, zr::gridcmd::kDeleteArray, zr::gridcmd::kInsertPoint})
        EXPECT_FALSE(zr::gridcmd::IsLaterTool(id)) << id;

    CDlgChartView* pane = w->ProfilePane(1);
    ASSERT_NE(pane, nullptr);
    // The pane gets curves of Mag, EM[2] and EM[3]: one column before the deletion, the deleted
    // column itself and one after it.
    pane->AddChannelCurve(2);
    pane->AddChannelCurve(5);
    pane->AddChannelCurve(6);
    // The runner stands in for the user at the modal dialog and rejects any dialog of another
    // type. The cast to int gives both return statements the same type, which the lambda needs.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* d = dynamic_cast<CDlgDelArrayElement*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        // Row 1 is EM[2], column 5.
        d->RetainList()->item(1)->setSelected(true);
        d->MoveSelectedToDelete();
        d->OnOK();
        return d->result();
    });
    ASSERT_TRUE(zr::RunDatabaseCommand(*frame, 33461));
    ZrDataBase* db = w->GetDataBase();
    ASSERT_EQ(db->GetChannelCount(), 6);
    // EM[3] slid from 6 to 5, the index that EM[2] had.
    EXPECT_EQ(db->GetChannelName(5), QStringLiteral("EM[3]"));
    ASSERT_EQ(pane->Groups().size(), 2u);
    // The group of EM[2] is gone and that of EM[3] went from 6 to 5. An index left at 6 would lie
    // past the last of the six columns.
    EXPECT_EQ(pane->Groups()[0].channels, std::vector<int>{2});
    EXPECT_EQ(pane->Groups()[1].channels, std::vector<int>{5});
    ASSERT_EQ(pane->Chart()->GetSeriesCount(), 2);
    EXPECT_EQ(pane->Chart()->GetSeries(1)->GetName(), QStringLiteral("EM[3]"));
    // The name alone would not reveal stale points, so the drawn values are compared with the
    // column.
    const std::vector<double> em3 = db->GetCurLine()->GetChannel(5)->GetChannelValues();
    ASSERT_EQ(pane->Chart()->GetSeries(1)->GetPointCount(), em3.size());
    for (std::size_t p = 0; p < em3.size(); ++p)
        EXPECT_EQ(pane->Chart()->GetSeries(1)->GetPoint(p).y, em3[p]) << p;
}

} // namespace
