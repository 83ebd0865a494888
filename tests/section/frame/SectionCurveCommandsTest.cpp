// The ways into the curve-map dialogs: "Section Curve Map" (33235) and
// "Section Line Map" (33642) on the active database window, and the section
// layer pane's "Add Features" > "Section Curve Map" (20004) on a section
// group and "Properties" of a curve-map layer.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionLine.h"
#include "section/electrical/CDlgSectionLineProperty.h"
#include "section/frame/SectionCurveCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionLine.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QString>
#include <QLineEdit>
#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace zr;

// Drives the curve-map dialogs by command id, once through the main frame and once through the
// section layer pane. No user is involved: ZrModalDialog hands a dialog to the runner a test has
// set, the runner copies the dialog's public members into the test's locals, and the result code
// it returns stands for the button pressed. Runner, database tools and pane hooks are set through
// static or free functions rather than on the fixture, so they outlive a test and TearDown has to
// take them out again.
class SectionCurveCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        // Dereferences frame, so the base SetUp comes first.
        InstallDatabaseCommands(*frame);
        InstallSectionCurveDatabaseTools();
    }
    void TearDown() override
    {
        // The runners capture locals of the test body by reference; one left installed would point
        // at dead variables in the next test.
        ZrModalDialog::SetRunner({});
        SetDatabaseTool(33235, {});
        SetDatabaseTool(33642, {});
        CSectionGroupTools::ClearHooks();
        model::SetMapProgramFolder(QString());
        model::SetMapUserFolder(QString());
        DatabaseWindowTest::TearDown();
        // These two are cleared after the base teardown, unlike the tools and hooks above, which
        // go before it.
        SetSectionWindowMakers({});
        SetSectionPageSetupAsker({});
    }
};

TEST_F(SectionCurveCommandsTest, BothCommandsOpenTheCreationDialogOnTheActiveDatabase)
{
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    // Both ids must lead to the same dialog with the same contents; the trace names the id that
    // failed.
    for (int command : {33235, 33642}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(HasDatabaseTool(command));
        int runs = 0;
        // The start values are ones the expectations below reject, so a run in which another
        // dialog appears cannot pass: seen is null, lines is -1 and addToView is true.
        ZrDataBase* seen = nullptr;
        int lines = -1;
        bool addToView = true;
        ZrModalDialog::SetRunner([&](QDialog& dialog) {
            // Counts before looking at the type, so a second dialog of another kind would also
            // break the expectation of exactly one run.
            ++runs;
            if (auto* curve = dynamic_cast<section::CDlgSectionLine*>(&dialog)) {
                seen = curve->m_pDataBase;
                lines = curve->m_lineList->count();
                addToView = curve->m_bAddToView != 0;
            }
            return int(QDialog::Rejected);
        });
        // True here means the command was handled; it holds although the runner cancelled the
        // dialog.
        EXPECT_TRUE(frame->OnCommand(command));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen, window->GetDataBase());
        EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
        // Opened from the database window the dialog has no target view. The pane test below
        // expects the flag to be 1.
        EXPECT_FALSE(addToView);
    }
}

// The pane's ways in need a section window beside the database window.
TEST_F(SectionCurveCommandsTest, ThePaneAddsToASectionGroupAndOpensTheLayersProperties)
{
    // An ASSERT inside the helper only leaves the helper; the wrapper makes the test stop as well.
    ASSERT_NO_FATAL_FAILURE(sectionframetest::InstallSectionMapFolders(folder, sectionframetest::kA4PaperTable));
    InstallSectionWindows(*frame);
    // Drops hooks set so far, so that the pane commands below depend on the curve hooks installed
    // next.
    CSectionGroupTools::ClearHooks();
    InstallSectionCurvePaneHooks(*frame);

    CChildFrame* dbWindow = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(dbWindow, nullptr);
    // Accepts a dialog with its defaults, which lets the new map be made without input. The later
    // runners replace it.
    ZrModalDialog::SetRunner([](QDialog& d) {
        d.accept();
        return d.result();
    });
    ZrPageDocument* made = NewSectionMapWithPageSetup(*frame, folder + QStringLiteral("Curve.zsec"), SecMapKind::Section);
    auto* doc = dynamic_cast<CSecDoc*>(made);
    ASSERT_NE(doc, nullptr);
    model::ZrSecBasemap& page = *doc->GetSectionMap();
    // Parent -1 makes a top-level view; the second call passes the returned id and so nests
    // "Curves" under "G".
    const int group = page.FindOrAddView(QStringLiteral("G"), -1, model::D2DBox(1, 20, 1, 10), 3, 3);
    const int profile = page.FindOrAddView(QStringLiteral("Curves"), group, model::D2DBox(1, 20, 1, 10), 4, 5);
    auto owned = std::make_unique<section::CSectionLine>();
    // The link between layer and open database: the last expectation wants the properties dialog
    // to have this database chosen.
    owned->DatabasePath = dbWindow->GetDataBase()->GetDbPath();
    // Ownership moves to the page. The raw pointer is kept for the identity check at the end.
    auto* layer = static_cast<section::CSectionLine*>(
        page.AddGroup(QStringLiteral("Curves"), std::move(owned), QStringLiteral("Curves"), profile, true));
    // The views and the layer were added straight to the page, so the tree is rebuilt before the
    // pane is searched for them.
    page.RebuildLayerTree(false);

    CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    auto find = [pane](const QString& text) -> QTreeWidgetItem* {
        const QList<QTreeWidgetItem*> hits =
            pane->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.front();
    };

    // "Add Features" > "Section Curve Map" on the group view.
    QTreeWidgetItem* groupItem = find(QStringLiteral("G"));
    ASSERT_NE(groupItem, nullptr);
    pane->Tree()->setCurrentItem(groupItem);
    // Neither a view id from the page nor the -1 used for "no parent", so an untouched value is
    // recognisable.
    int viewId = -2;
    QString groupText;
    bool groupEditable = true;
    ZrDataBase* seen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        // Records only when the dialog was opened for adding to a view; otherwise the start values
        // stay and the checks below fail.
        if (auto* curve = dynamic_cast<section::CDlgSectionLine*>(&d); curve && curve->m_bAddToView == 1) {
            viewId = curve->m_nViewId;
            groupText = curve->m_groupName->text();
            groupEditable = curve->m_groupName->isEnabled();
            seen = curve->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdAddSectionCurve);
    EXPECT_EQ(viewId, group);
    EXPECT_EQ(groupText, QStringLiteral("G"));
    // The target group is given by the selection, so its name is shown but locked.
    EXPECT_FALSE(groupEditable);
    EXPECT_EQ(seen, dbWindow->GetDataBase());

    // "Properties" of the layer: the properties dialog on that layer, with
    // its database chosen.
    QTreeWidgetItem* layerItem = nullptr;
    // View and layer share the text "Curves". The view has the layer as its child, so the hit
    // without children is the layer.
    for (QTreeWidgetItem* item : pane->Tree()->findItems(QStringLiteral("Curves"), Qt::MatchExactly | Qt::MatchRecursive))
        if (item->childCount() == 0)
            layerItem = item;
    ASSERT_NE(layerItem, nullptr);
    pane->Tree()->setCurrentItem(layerItem);
    section::CSectionLine* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* props = dynamic_cast<section::CDlgSectionLineProperty*>(&d)) {
            edited = props->m_pGroup;
            chosen = props->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdLayerProperties);
    // Compares addresses: the dialog must edit the page's own layer, not a copy.
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, dbWindow->GetDataBase());
}

} // namespace
