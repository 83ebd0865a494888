// The ways into the single-sounding editor: "Single Point Section Curve
// Editing" (33305) on the active database window opens the editor on that
// database, and a sync shows the written values in the window's
// spreadsheet while the editor stays open. "Properties" of a single-sounding
// chart in the section layer pane is a typed case of
// SectionToolCommandsTest.cpp.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionToolTestSupport.h"

#include "app/CMainFrame.h"
#include "app/resources/ZrIcons.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CSecChartPointEdit.h"
#include "section/frame/SectionPointEditCommands.h"

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zr;

constexpr int kPointEditCommand = 33305;

class SectionPointEditCommandsTest : public sectiontooltest::SectionToolTest {
protected:
    void SetUp() override { SetUpTool({kPointEditCommand}, &InstallSectionPointEditDatabaseTools); }
};

TEST_F(SectionPointEditCommandsTest, TheCommandEditsTheActiveDatabaseAndASyncShowsInItsSpreadsheet)
{
    EXPECT_FALSE(IsDatabaseCommandEnabled(*frame, kPointEditCommand));
    EXPECT_FALSE(CommandIcon(kPointEditCommand).isNull());
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsDatabaseCommandEnabled(*frame, kPointEditCommand));
    ZrDataBase* db = window->GetDataBase();
    // A second array, so that the editor opens on a curve.
    std::vector<int> gates;
    ASSERT_TRUE(db->AddArrayChannel(QStringLiteral("Gate"), 3, 0, gates));
    ASSERT_EQ(gates.size(), 3u);
    const int shown = db->GetIndex();
    ASSERT_GE(shown, 0);
    CDlgGridView* view = window->GridView();
    ASSERT_NE(view, nullptr);
    int refreshed = 0;
    QObject::connect(view, &CDlgGridView::LineViewRefreshed, [&refreshed] { ++refreshed; });

    int runs = 0;
    std::vector<int> xChannels;
    ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        auto* editor = dynamic_cast<section::CDlgSectionPointEdit*>(&dialog);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        EXPECT_EQ(editor->m_pDataBase, db);
        EXPECT_EQ(editor->m_lineList->count(), db->GetLineCount());
        EXPECT_EQ(editor->m_xList->currentText(), QStringLiteral("EM"));
        EXPECT_EQ(editor->m_yList->currentText(), QStringLiteral("Gate"));
        xChannels = editor->m_chart->m_arrXChannel;
        // An edited sounding of the line the spreadsheet shows.
        editor->m_chart->m_vecCurves.push_back({shown, 2, {11.0, 12.0, 13.0}, {21.0, 22.0, 23.0}});
        ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        editor->OnBnClickedOk();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(kPointEditCommand));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(xChannels.size(), 3u);
    EXPECT_GE(refreshed, 1);
    ZrGridModel* model = view->GetGrid()->GridModel();
    ASSERT_GT(model->columnCount(), gates.back());
    EXPECT_EQ(model->data(model->index(2, xChannels[1])).toString().toDouble(), 12.0);
    EXPECT_EQ(model->data(model->index(2, gates[2])).toString().toDouble(), 23.0);
    EXPECT_EQ(db->GetLine(shown)->GetChannel(gates[0])->GetValue(2), 21.0);
}

} // namespace
