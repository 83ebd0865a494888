// "Create Section Map by Coordinates" (33509) on the active database window
// and the layer pane's "Properties" of an empty section: the dialog opens on
// the right database, in the right use.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "map/model/MapGroupType.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionNull.h"
#include "section/frame/SectionNullCommands.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SectionNullCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallSectionNullTools(*frame);
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::SetDatabaseTool(33509, {});
        zr::CSectionGroupTools::SetLayerPropertiesHandler(zr::model::kGroupTypeSectionNull, {});
        DatabaseWindowTest::TearDown();
    }
};

TEST_F(SectionNullCommandTest, OpensTheCreationDialogOnTheActiveDatabase)
{
    EXPECT_TRUE(zr::HasDatabaseTool(33509));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    ZrDataBase* seenDb = nullptr;
    int lineEntries = -1;
    bool newMapOffered = false;
    bool databaseOffered = true;
    int runs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        if (auto* d = dynamic_cast<zr::section::CDlgSectionNull*>(&dialog)) {
            seenDb = d->m_pDataBase;
            lineEntries = d->m_lineList->count();
            newMapOffered = !d->m_newMapButton->isHidden();
            databaseOffered = !d->m_selectDatabase->isHidden();
        }
        return int(QDialog::Rejected);
    });
    frame->OnCommand(33509);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenDb, window->GetDataBase());
    EXPECT_EQ(lineEntries, window->GetDataBase()->GetLineCount());
    EXPECT_TRUE(newMapOffered);
    EXPECT_FALSE(databaseOffered);
}

} // namespace
