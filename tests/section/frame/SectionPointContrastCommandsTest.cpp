// The ways into the section comparison map dialogs: "Section Comparison
// Map" (33306) on the active database window, and "Properties" of a
// comparison map in the section layer pane. The tool has no "Add Features"
// entry, so it is not one of the typed cases of the other section tools.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "app/resources/ZrIcons.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"
#include "section/frame/SectionPointContrastCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionPointContrast.h"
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

#include <memory>

namespace {

using namespace zr;

constexpr int kCommand = 33306;

class SectionPointContrastCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        InstallDatabaseCommands(*frame);
        InstallSectionPointContrastDatabaseTools();
    }
    void TearDown() override
    {
        ZrModalDialog::SetRunner({});
        SetDatabaseTool(kCommand, {});
        CSectionGroupTools::ClearHooks();
        model::SetMapProgramFolder(QString());
        model::SetMapUserFolder(QString());
        DatabaseWindowTest::TearDown();
        SetSectionWindowMakers({});
        SetSectionPageSetupAsker({});
    }
};

TEST_F(SectionPointContrastCommandsTest, TheCommandOpensTheCreationDialogOnTheActiveDatabase)
{
    EXPECT_TRUE(HasDatabaseTool(kCommand));
    EXPECT_TRUE(HasOwnCommandIcon(kCommand));
    // Offered only while a database window is open.
    EXPECT_FALSE(IsDatabaseCommandEnabled(*frame, kCommand));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsDatabaseCommandEnabled(*frame, kCommand));
    int runs = 0;
    ZrDataBase* seen = nullptr;
    int lines = -1;
    ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        if (auto* tool = dynamic_cast<section::CDlgSectionPointContrast*>(&dialog)) {
            seen = tool->m_pDataBase;
            lines = tool->m_lineList->count();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(kCommand));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, window->GetDataBase());
    EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
}

// The pane's way in needs a section window beside the database window.
TEST_F(SectionPointContrastCommandsTest, ThePaneOpensTheLayersPropertiesOnItsDatabase)
{
    ASSERT_NO_FATAL_FAILURE(sectionframetest::InstallSectionMapFolders(folder, sectionframetest::kA4PaperTable));
    InstallSectionWindows(*frame);
    CSectionGroupTools::ClearHooks();
    InstallSectionPointContrastPaneHooks(*frame);

    CChildFrame* dbWindow = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(dbWindow, nullptr);
    ZrModalDialog::SetRunner([](QDialog& d) {
        d.accept();
        return d.result();
    });
    ZrPageDocument* made =
        NewSectionMapWithPageSetup(*frame, folder + QStringLiteral("Compare.zsec"), SecMapKind::Section);
    auto* doc = dynamic_cast<CSecDoc*>(made);
    ASSERT_NE(doc, nullptr);
    model::ZrSecBasemap& page = *doc->GetSectionMap();
    const int group = page.FindOrAddView(QStringLiteral("G"), -1, model::D2DBox(1, 20, 1, 10), 3, 3);
    const int chartView = page.FindOrAddView(QStringLiteral("Chart"), group, model::D2DBox(1, 20, 1, 10), 4, 5);
    auto owned = std::make_unique<section::CSectionPointContrast>();
    owned->m_strDBPath = dbWindow->GetDataBase()->GetDbPath();
    auto* layer = static_cast<section::CSectionPointContrast*>(
        page.AddGroup(QStringLiteral("Chart"), std::move(owned), QStringLiteral("Chart"), chartView, true));
    page.RebuildLayerTree(false);

    CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    QTreeWidgetItem* layerItem = nullptr;
    for (QTreeWidgetItem* item : pane->Tree()->findItems(QStringLiteral("Chart"), Qt::MatchExactly | Qt::MatchRecursive))
        if (item->childCount() == 0)
            layerItem = item;
    ASSERT_NE(layerItem, nullptr);
    pane->Tree()->setCurrentItem(layerItem);
    section::CSectionPointContrast* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    QString name;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* props = dynamic_cast<section::CDlgSectionPointContrastProperty*>(&d)) {
            edited = props->m_pGroup;
            chosen = props->m_pDataBase;
            name = props->m_mapName->text();
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdLayerProperties);
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, dbWindow->GetDataBase());
    EXPECT_EQ(name, QStringLiteral("Chart"));
}

} // namespace
