// The section layer pane in the main frame: a section window's page shows in
// pane 32775 (never in the plan maps' pane), "Layer Manager" shows that pane
// while a section window is active, and the main view's paper settings open
// the page set-up dialog.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "map/pane/CViewGroupManagerTools.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgPageSetup.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace section_pane_install_tests {

using namespace zr;

class SectionPaneInstall : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
    }
    void TearDown() override
    {
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }
};

TEST_F(SectionPaneInstall, ASectionWindowsPageShowsInTheSectionPaneAndLayerManagerShowsIt)
{
    ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgPageSetup*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->accept();
        return dlg->result();
    });
    const QString path = QDir(dir.Path()).filePath(QStringLiteral("Pane.zsec"));
    ASSERT_NE(NewSectionMapWithPageSetup(*frame, path, SecMapKind::Section), nullptr);
    QDockWidget* dock = frame->Pane(32775);
    ASSERT_NE(dock, nullptr);
    CSectionGroupTools* pane = SectionPaneOf(dock);
    ASSERT_NE(pane, nullptr);
    ASSERT_GE(pane->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(pane->Tree()->topLevelItem(0)->text(0), QStringLiteral("Pane.zsec"));
    ASSERT_NE(LayerPaneOf(*frame), nullptr);
    EXPECT_EQ(LayerPaneOf(*frame)->Tree()->topLevelItemCount(), 0);
    ASSERT_NE(pane->GetActiveView(), nullptr);
    // Choosing the main view's item makes it the view's current one.
    pane->Tree()->setCurrentItem(pane->Tree()->topLevelItem(0));
    EXPECT_EQ(pane->GetActiveView()->CurrentViewId(), pane->GetItemViewId(CSectionGroupTools::HandleOf(
                                                          pane->Tree()->topLevelItem(0))));
    EXPECT_NE(pane->GetActiveView()->CurrentViewId(), -1);

    const bool shown = dock->isVisible();
    EXPECT_TRUE(frame->OnCommand(33047));
    EXPECT_NE(dock->isVisible(), shown);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Section Map Layer Management Area"));

    // The main view's "Paper Settings" is the page set-up dialog.
    bool asked = false;
    ZrModalDialog::SetRunner([&asked](QDialog& d) {
        asked = dynamic_cast<CDlgPageSetup*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    pane->Tree()->setCurrentItem(pane->Tree()->topLevelItem(0));
    EXPECT_TRUE(pane->OnCommand(CSectionGroupTools::kCmdViewProperties));
    EXPECT_TRUE(asked);

    // The workspace entry's "Properties": the map of the entry's kind.
    EXPECT_FALSE(frame->OnCommand(10492)); // no dialog installed
    CSecDoc* propertiesOf = nullptr;
    SetSectionMapPropertiesHandler([&propertiesOf](CSecDoc& doc, QWidget*) { propertiesOf = &doc; });
    EXPECT_FALSE(frame->OnCommand(10562)); // no integrated map open
    EXPECT_TRUE(frame->OnCommand(10492));
    ASSERT_NE(propertiesOf, nullptr);
    EXPECT_EQ(propertiesOf->GetPathName(), path);
    SetSectionMapPropertiesHandler({});
}

} // namespace section_pane_install_tests
