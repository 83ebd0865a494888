// The ways into the section tools' dialogs, one typed case per tool: each
// tool's commands on the active database window open its creation dialog on
// that database; the section layer pane's "Add Features" entry on a section
// group opens the same dialog set to add to that group, and "Properties" of
// the tool's layer opens its properties dialog on the layer and its database.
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
#include "section/dialogs/CDlgSectionCDI.h"
#include "section/dialogs/CDlgSectionCDIProperty.h"
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"
#include "section/electrical/CDlgSectionLine.h"
#include "section/electrical/CDlgSectionLineProperty.h"
#include "section/frame/SectionCdiCommands.h"
#include "section/frame/SectionCurveCommands.h"
#include "section/frame/SectionDecayCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionLine.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using namespace zr;

// One tool: its database commands, its installers, the pane's "Add Features"
// entry, and its dialog and layer classes.
struct CdiTool {
    using Dialog = section::CDlgSectionCDI;
    using Property = section::CDlgSectionCDIProperty;
    using Layer = section::CSectionCDI;
    static std::vector<int> Commands() { return {33300}; }
    static void InstallDatabaseTools() { InstallSectionCdiTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionCdiPaneHooks(frame); }
    static constexpr int kAddFeatures = CSectionGroupTools::kCmdAddResistivityDepth;
};

struct DecayTool {
    using Dialog = section::CDlgSectionDecayCurve;
    using Property = section::CDlgSectionDecayCurveProperty;
    using Layer = section::CSectionDecayCurve;
    static std::vector<int> Commands() { return {33290}; }
    static void InstallDatabaseTools() { InstallSectionDecayDatabaseTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionDecayPaneHooks(frame); }
    static constexpr int kAddFeatures = CSectionGroupTools::kCmdAddDecayCurve;
};

// "Section Curve Map" and "Section Line Map" open the same dialog.
struct CurveTool {
    using Dialog = section::CDlgSectionLine;
    using Property = section::CDlgSectionLineProperty;
    using Layer = section::CSectionLine;
    static std::vector<int> Commands() { return {33235, 33642}; }
    static void InstallDatabaseTools() { InstallSectionCurveDatabaseTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionCurvePaneHooks(frame); }
    static constexpr int kAddFeatures = CSectionGroupTools::kCmdAddSectionCurve;
};

template <class Tool>
class SectionToolCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        InstallDatabaseCommands(*frame);
        Tool::InstallDatabaseTools();
    }
    void TearDown() override
    {
        ZrModalDialog::SetRunner({});
        for (int command : Tool::Commands())
            SetDatabaseTool(command, {});
        CSectionGroupTools::ClearHooks();
        model::SetMapProgramFolder(QString());
        model::SetMapUserFolder(QString());
        DatabaseWindowTest::TearDown();
        SetSectionWindowMakers({});
        SetSectionPageSetupAsker({});
    }
};

using Tools = ::testing::Types<CdiTool, DecayTool, CurveTool>;
TYPED_TEST_SUITE(SectionToolCommandsTest, Tools);

TYPED_TEST(SectionToolCommandsTest, EachCommandOpensTheCreationDialogOnTheActiveDatabase)
{
    using Dialog = typename TypeParam::Dialog;
    CChildFrame* window = this->Open(this->MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    for (int command : TypeParam::Commands()) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(HasDatabaseTool(command));
        int runs = 0;
        ZrDataBase* seen = nullptr;
        int lines = -1;
        bool addToView = true;
        ZrModalDialog::SetRunner([&](QDialog& dialog) {
            ++runs;
            if (auto* tool = dynamic_cast<Dialog*>(&dialog)) {
                seen = tool->m_pDataBase;
                lines = tool->m_lineList->count();
                addToView = tool->m_bAddToView != 0;
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(this->frame->OnCommand(command));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen, window->GetDataBase());
        EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
        EXPECT_FALSE(addToView);
    }
}

// The pane's ways in need a section window beside the database window.
TYPED_TEST(SectionToolCommandsTest, ThePaneAddsToASectionGroupAndOpensTheLayersProperties)
{
    using Dialog = typename TypeParam::Dialog;
    using Property = typename TypeParam::Property;
    using Layer = typename TypeParam::Layer;
    const std::unique_ptr<CMainFrame>& frame = this->frame;
    const QString& folder = this->folder;
    ASSERT_NO_FATAL_FAILURE(sectionframetest::InstallSectionMapFolders(folder, sectionframetest::kA4PaperTable));
    InstallSectionWindows(*frame);
    CSectionGroupTools::ClearHooks();
    TypeParam::InstallPaneHooks(*frame);

    CChildFrame* dbWindow = this->Open(this->MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(dbWindow, nullptr);
    ZrModalDialog::SetRunner([](QDialog& d) {
        d.accept();
        return d.result();
    });
    ZrPageDocument* made = NewSectionMapWithPageSetup(*frame, folder + QStringLiteral("Tool.zsec"), SecMapKind::Section);
    auto* doc = dynamic_cast<CSecDoc*>(made);
    ASSERT_NE(doc, nullptr);
    model::ZrSecBasemap& page = *doc->GetSectionMap();
    const int group = page.FindOrAddView(QStringLiteral("G"), -1, model::D2DBox(1, 20, 1, 10), 3, 3);
    const int profile = page.FindOrAddView(QStringLiteral("Profile"), group, model::D2DBox(1, 20, 1, 10), 4, 5);
    auto owned = std::make_unique<Layer>();
    owned->DatabasePath = dbWindow->GetDataBase()->GetDbPath();
    auto* layer = static_cast<Layer*>(
        page.AddGroup(QStringLiteral("Profile"), std::move(owned), QStringLiteral("Profile"), profile, true));
    page.RebuildLayerTree(false);

    CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    auto find = [pane](const QString& text) -> QTreeWidgetItem* {
        const QList<QTreeWidgetItem*> hits =
            pane->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.front();
    };

    // The tool's "Add Features" entry on the group view: the creation dialog
    // adds to that group, whose name it shows and does not let change.
    QTreeWidgetItem* groupItem = find(QStringLiteral("G"));
    ASSERT_NE(groupItem, nullptr);
    pane->Tree()->setCurrentItem(groupItem);
    int viewId = -2;
    QString groupText;
    bool groupEditable = true;
    ZrDataBase* seen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* tool = dynamic_cast<Dialog*>(&d); tool && tool->m_bAddToView == 1) {
            viewId = tool->m_nViewId;
            groupText = tool->m_groupName->text();
            groupEditable = tool->m_groupName->isEnabled();
            seen = tool->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(TypeParam::kAddFeatures);
    EXPECT_EQ(viewId, group);
    EXPECT_EQ(groupText, QStringLiteral("G"));
    EXPECT_FALSE(groupEditable);
    EXPECT_EQ(seen, dbWindow->GetDataBase());

    // "Properties" of the layer: the properties dialog on that layer, with
    // its database chosen.
    QTreeWidgetItem* layerItem = nullptr;
    for (QTreeWidgetItem* item : pane->Tree()->findItems(QStringLiteral("Profile"), Qt::MatchExactly | Qt::MatchRecursive))
        if (item->childCount() == 0)
            layerItem = item;
    ASSERT_NE(layerItem, nullptr);
    pane->Tree()->setCurrentItem(layerItem);
    Layer* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* props = dynamic_cast<Property*>(&d)) {
            edited = props->m_pGroup;
            chosen = props->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdLayerProperties);
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, dbWindow->GetDataBase());
}

} // namespace
