// The ways into the decay-curve dialogs: "Decay Curve" (33290) on the
// active database window, and the section layer pane's "Add Features" >
// "Decay Curve" (20002) on a section group and "Properties" of a decay-curve
// chart.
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
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"
#include "section/frame/SectionDecayCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionDecayCurve.h"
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

// Runs the decay-curve dialogs from the database command and from the section pane, with a
// scripted runner answering in place of the user. The command test needs just a database window;
// the pane test builds a section map with a group, a nested view and a decay-curve layer, then
// selects tree items and sends pane commands. What a dialog was opened with is read from its
// members inside the runner, while the dialog is still alive.
class SectionDecayCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        InstallDatabaseCommands(*frame);
        InstallSectionDecayDatabaseTools();
    }
    void TearDown() override
    {
        // Goes first, because the installed runner still refers to locals of the finished test.
        ZrModalDialog::SetRunner({});
        // An empty tool unregisters the id, so a later test does not find it through
        // HasDatabaseTool.
        SetDatabaseTool(33290, {});
        CSectionGroupTools::ClearHooks();
        model::SetMapProgramFolder(QString());
        model::SetMapUserFolder(QString());
        DatabaseWindowTest::TearDown();
        SetSectionWindowMakers({});
        SetSectionPageSetupAsker({});
    }
};

TEST_F(SectionDecayCommandsTest, TheCommandOpensTheCreationDialogOnTheActiveDatabase)
{
    // Checked before a database is opened: the registration comes from SetUp and does not depend
    // on a window.
    EXPECT_TRUE(HasDatabaseTool(33290));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    int runs = 0;
    ZrDataBase* seen = nullptr;
    // No line count can be -1, so the comparison below holds only if the runner really read the
    // list.
    int lines = -1;
    bool addToView = true;
    ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        if (auto* decay = dynamic_cast<section::CDlgSectionDecayCurve*>(&dialog)) {
            seen = decay->m_pDataBase;
            lines = decay->m_lineList->count();
            addToView = decay->m_bAddToView != 0;
        }
        // Answers as Cancel would, so the test looks at the opened dialog without creating a
        // chart.
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(33290));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, window->GetDataBase());
    // The dialog is expected to list the lines of the active database, one entry for each.
    EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
    EXPECT_FALSE(addToView);
}

// The pane's ways in need a section window beside the database window.
TEST_F(SectionDecayCommandsTest, ThePaneAddsToASectionGroupAndOpensTheLayersProperties)
{
    // Has to succeed before a section map is made; a failure inside the helper ends the test here.
    ASSERT_NO_FATAL_FAILURE(sectionframetest::InstallSectionMapFolders(folder, sectionframetest::kA4PaperTable));
    InstallSectionWindows(*frame);
    // The order matters: clearing after the decay hooks were installed would remove the very hooks
    // under test.
    CSectionGroupTools::ClearHooks();
    InstallSectionDecayPaneHooks(*frame);

    CChildFrame* dbWindow = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(dbWindow, nullptr);
    ZrModalDialog::SetRunner([](QDialog& d) {
        // accept() sets the result code that the next line returns, so the caller sees Accepted.
        d.accept();
        return d.result();
    });
    ZrPageDocument* made = NewSectionMapWithPageSetup(*frame, folder + QStringLiteral("Decay.zsec"), SecMapKind::Section);
    auto* doc = dynamic_cast<CSecDoc*>(made);
    // The maker returns the general page document; the section map is reachable only through
    // CSecDoc, hence the checked cast.
    ASSERT_NE(doc, nullptr);
    model::ZrSecBasemap& page = *doc->GetSectionMap();
    const int group = page.FindOrAddView(QStringLiteral("G"), -1, model::D2DBox(1, 20, 1, 10), 3, 3);
    // Nested under "G" by passing its id as parent. The layer goes into this view, not into the
    // group itself.
    const int profile = page.FindOrAddView(QStringLiteral("Profile"), group, model::D2DBox(1, 20, 1, 10), 4, 5);
    auto owned = std::make_unique<section::CSectionDecayCurve>();
    // Must be the path of the database opened above, as the properties dialog is expected to end
    // up with that database.
    owned->DatabasePath = dbWindow->GetDataBase()->GetDbPath();
    // The page owns the layer from here on; this pointer only observes it and is valid while the
    // page keeps the layer.
    auto* layer = static_cast<section::CSectionDecayCurve*>(
        page.AddGroup(QStringLiteral("Profile"), std::move(owned), QStringLiteral("Profile"), profile, true));
    // The pane's tree has to show the new views before find can return their items.
    page.RebuildLayerTree(false);

    CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    auto find = [pane](const QString& text) -> QTreeWidgetItem* {
        // Searches all levels for the exact text. An empty result becomes null, which the callers
        // assert on before selecting.
        const QList<QTreeWidgetItem*> hits =
            pane->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.front();
    };

    // "Add Features" > "Decay Curve" on the group view.
    QTreeWidgetItem* groupItem = find(QStringLiteral("G"));
    ASSERT_NE(groupItem, nullptr);
    // The pane command works on the current item, so the selection decides which view the dialog
    // receives.
    pane->Tree()->setCurrentItem(groupItem);
    int viewId = -2;
    QString groupText;
    ZrDataBase* seen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        // The flag separates this way in from the database command, where it is expected to be
        // off.
        if (auto* decay = dynamic_cast<section::CDlgSectionDecayCurve*>(&d); decay && decay->m_bAddToView == 1) {
            viewId = decay->m_nViewId;
            groupText = decay->m_groupName->text();
            seen = decay->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdAddDecayCurve);
    // The dialog must carry the id of the selected group, not that of the nested "Profile" view.
    EXPECT_EQ(viewId, group);
    EXPECT_EQ(groupText, QStringLiteral("G"));
    EXPECT_EQ(seen, dbWindow->GetDataBase());

    // "Properties" of the layer: the properties dialog on that layer, with
    // its database chosen.
    QTreeWidgetItem* layerItem = nullptr;
    // Two items read "Profile", the view and the layer in it. Only the layer has no children,
    // which tells them apart.
    for (QTreeWidgetItem* item : pane->Tree()->findItems(QStringLiteral("Profile"), Qt::MatchExactly | Qt::MatchRecursive))
        if (item->childCount() == 0)
            layerItem = item;
    ASSERT_NE(layerItem, nullptr);
    pane->Tree()->setCurrentItem(layerItem);
    section::CSectionDecayCurve* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* props = dynamic_cast<section::CDlgSectionDecayCurveProperty*>(&d)) {
            edited = props->m_pGroup;
            chosen = props->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdLayerProperties);
    // Pointer equality shows that the dialog works on the layer held by the page.
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, dbWindow->GetDataBase());
}

} // namespace
