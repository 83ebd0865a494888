// The ways into the section comparison map dialogs: "Section Comparison
// Map" (33306) on the active database window, and "Properties" of a
// comparison map in the section layer pane. The tool has no "Add Features"
// entry, so it is not one of the typed cases of the other section tools.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionToolTestSupport.h"

#include "app/CMainFrame.h"
#include "app/resources/ZrIcons.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"
#include "section/frame/SectionPointContrastCommands.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zr;

constexpr int kCommand = 33306;

class SectionPointContrastCommandsTest : public sectiontooltest::SectionToolTest {
protected:
    void SetUp() override { SetUpTool({kCommand}, &InstallSectionPointContrastDatabaseTools); }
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
    SectionBeside at;
    ASSERT_NO_FATAL_FAILURE(
        OpenSectionBeside(&InstallSectionPointContrastPaneHooks, QStringLiteral("Compare.zsec"), QStringLiteral("Chart"), at));
    auto owned = std::make_unique<section::CSectionPointContrast>();
    owned->m_strDBPath = at.dbWindow->GetDataBase()->GetDbPath();
    section::CSectionPointContrast* layer = AddLayer(at, QStringLiteral("Chart"), std::move(owned));

    CSectionGroupTools* pane = Pane();
    ASSERT_NE(pane, nullptr);
    section::CSectionPointContrast* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    QString name;
    ASSERT_NO_FATAL_FAILURE(RunLayerProperties<section::CDlgSectionPointContrastProperty>(
        *pane, QStringLiteral("Chart"), [&](section::CDlgSectionPointContrastProperty& props) {
            edited = props.m_pGroup;
            chosen = props.m_pDataBase;
            name = props.m_mapName->text();
        }));
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, at.dbWindow->GetDataBase());
    EXPECT_EQ(name, QStringLiteral("Chart"));
}

} // namespace
