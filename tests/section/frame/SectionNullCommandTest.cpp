// "Create Section Map by Coordinates" (33509) on the active database window
// and the layer pane's "Properties" of an empty section: the dialog opens on
// the right database, in the right use.
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "SectionFrameTestSupport.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "app/CMainFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionNull.h"
#include "section/frame/SectionNullCommands.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/layers/CSectionNull.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens CDlgSectionNull by its two routes and checks what each one offers. Command 33509 on a
// database window must bind the dialog to that database and offer a new map; the pane's properties
// must bind it to the selected layer and not offer one. InstallSectionNullTools sets up both
// routes, so each fixture calls it and undoes both afterwards.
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
        // The install also registers the pane's handler, so it is removed here although this
        // fixture never uses the pane.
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
    // Both flags start as the opposite of what is expected, so they fail the checks if the dialog
    // never appears.
    bool databaseOffered = true;
    int runs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        if (auto* d = dynamic_cast<zr::section::CDlgSectionNull*>(&dialog)) {
            seenDb = d->m_pDataBase;
            lineEntries = d->m_lineList->count();
            // The runner does not show the dialog, so isVisible() would be false for every button.
            // isHidden() tells whether this one was hidden explicitly.
            newMapOffered = !d->m_newMapButton->isHidden();
            databaseOffered = !d->m_selectDatabase->isHidden();
        }
        return int(QDialog::Rejected);
    });
    frame->OnCommand(33509);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenDb, window->GetDataBase());
    // The list holds exactly the database's lines, with no extra entry.
    EXPECT_EQ(lineEntries, window->GetDataBase()->GetLineCount());
    EXPECT_TRUE(newMapOffered);
    EXPECT_FALSE(databaseOffered);
}

} // namespace

namespace {

// Covers the pane's route on a section frame. The database commands are not installed, as the
// properties command reaches the dialog through the pane alone.
class SectionNullPaneTest : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        zr::InstallSectionNullTools(*frame);
    }
    void TearDown() override
    {
        sectionframetest::SectionFrameTest::TearDown();
        zr::SetDatabaseTool(33509, {});
        zr::CSectionGroupTools::ClearHooks();
    }
};

TEST_F(SectionNullPaneTest, PropertiesOfAnEmptySectionOpenTheDialogOnTheLayer)
{
    // Accepts the dialogs met while the map is made; the probe set further down replaces this
    // runner before the properties are opened.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        d.accept();
        return d.result();
    });
    const QString path = QDir(dir.Path()).filePath(QStringLiteral("Empty.zsec"));
    zr::ZrPageDocument* doc = zr::NewSectionMapWithPageSetup(*frame, path, zr::SecMapKind::Section);
    ASSERT_NE(doc, nullptr);
    auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(doc->GetPage());
    ASSERT_NE(page, nullptr);
    // The view covers the whole page rectangle, and the id returned here is what ties the layer to
    // it below.
    const int view = page->FindOrAddView(QStringLiteral("Section Map_L10"), -1, *page->GetPageRect(),
                                         zr::model::kViewKindSection, zr::model::kSecTreeImageSection);
    // The page owns the layer from here on; the pointer is kept to select it and to compare it
    // with the dialog's.
    auto* layer = page->AddGroup(QStringLiteral("Section Map_L10"), std::make_unique<zr::section::CSectionNull>(),
                                 QStringLiteral("Section Map_L10"), view, true);
    // The layer was added behind the pane's back, so the tree is rebuilt before the pane is asked
    // to select it.
    page->RebuildLayerTree(false);
    zr::CSectionGroupTools* pane = zr::SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    pane->SelectLayer(layer);

    zr::section::CDlgSectionNull* seen = nullptr;
    zr::model::CBaseGroup* edited = nullptr;
    bool newMapOffered = true;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        if (auto* d = dynamic_cast<zr::section::CDlgSectionNull*>(&dialog)) {
            // Kept only to be compared with null afterwards, as the dialog may be gone by then;
            // whatever is needed from it is copied out here.
            seen = d;
            edited = d->m_pGroup;
            newMapOffered = !d->m_newMapButton->isHidden();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(pane->OnCommand(zr::CSectionGroupTools::kCmdLayerProperties));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(edited, layer);
    EXPECT_FALSE(newMapOffered);
}

} // namespace
