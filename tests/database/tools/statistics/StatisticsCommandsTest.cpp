// The four commands in the main menu and the column header's menu: disabled
// until hooked in, then each runs its dialog over the active window.
#include <gtest/gtest.h>

#include <QMenu>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/statistics/CDlgHistogram.h"
#include "database/tools/statistics/ZrSummaryStatisticsTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// Installs the commands on the main frame but leaves the tools unhooked, so each test starts with
// the four commands disabled and hooks them in itself.
class SummaryStatisticsCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the next line already uses the frame.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
    }
    void TearDown() override
    {
        // The hooks are set through free functions and do not belong to the frame, so they are
        // emptied here. The histogram is hooked as a database tool, the other three as view tools.
        zr::SetDatabaseTool(32954, {});
        using namespace zr::gridcmd;
        for (int id : {kSummaryStatistics, kLineColumnReport, kPointDistance})
            SetViewTool(id, {});
        // A runner holds references to locals of the test that installed it.
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(SummaryStatisticsCommandTest, CommandsRunTheirDialogs)
{
    // The order matters: the dialogs are expected below in this same order.
    const std::vector<int> ids = {32955, 32896, 32897, 32954};
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    for (int id : ids)
        EXPECT_FALSE(Enabled(id)) << id;
    zr::InstallSummaryStatisticsTools();
    for (int id : ids)
        EXPECT_TRUE(Enabled(id)) << id;

    QStringList shown;
    QString items;
    // Stands in for showing a dialog: it notes the class and rejects at once. The histogram's item
    // count has to be read here, while the dialog still exists.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << QString::fromLatin1(d.metaObject()->className());
        if (auto* h = dynamic_cast<CDlgHistogram*>(&d))
            items = h->StatText(CDlgHistogram::kItems);
        return int(QDialog::Rejected);
    });
    ZrDataBase* db = window->GetDataBase();
    // Summary Statistics needs a selected line to open at all, and the histogram collects its
    // values from the selected lines.
    for (int l = 0; l < db->GetLineCount(); ++l)
        db->SelectLine(l, true);
    // OnCommand reports that the command was handled, even though each dialog was rejected.
    for (int id : ids)
        EXPECT_TRUE(frame->OnCommand(id)) << id;
    EXPECT_EQ(shown, (QStringList{"CDlgSummaryStat", "CDlgReortLine", "CDlgTotalDistance", "CDlgHistogram"}));
    // The histogram opened with the first column's values collected.
    EXPECT_NE(items, QStringLiteral("0"));

    // Without a selected line Summary Statistics says so and opens nothing.
    for (int l = 0; l < db->GetLineCount(); ++l)
        db->SelectLine(l, false);
    shown.clear();
    zr::ZrUiScript::ClearRecords();
    frame->OnCommand(32955);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("No line is selected, please select the line that needs statistics!")});

    // The column header's menu offers Summary Statistics.
    std::unique_ptr<QMenu> menu(window->GridView()->GetGrid()->CreateMenu(ZoralGrid::MenuKind::ColumnHeader, 2));
    bool found = false;
    // The entry is found by the command id in its data, not by its text. It is enabled although
    // every line was deselected above: the selection is checked only when the command runs.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == zr::gridcmd::kSummaryStatistics) {
            found = true;
            EXPECT_TRUE(a->isEnabled());
        }
    EXPECT_TRUE(found);
}
