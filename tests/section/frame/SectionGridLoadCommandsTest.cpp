// The ways into the section grid dialogs: the section window's "Load Section
// Grid" (enabled in menu and toolbar while a section window shows a page)
// loads a grid file and marks the map modified; the layer pane's
// "Properties" of a section grid opens its properties dialog on the layer.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "libs/raster/GridFile.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgLoadSGrid.h"
#include "section/dialogs/CDlgSectionGridingProperty.h"
#include "section/frame/SectionGridLoadCommands.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace section_grid_load_commands_tests {

using namespace zr;

// Follows a section grid from file to layer to properties dialog. The fixture writes a colour
// table and a small native grid into the scratch folder; the test then makes a map, installs the
// load tools, loads the grid through the view's command and opens the new layer's properties from
// the pane. The stages build on each other, so the layer found in the page's views after the load
// is the one the pane must hand to the properties dialog.
class SectionGridLoadCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        // A fatal assertion leaves only the function it sits in, so this wrapper is what stops
        // SetUp when the helper fails.
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        section::RegisterSectionLayerGroupTypes();

        QFile tbl(QDir(dir.Path()).filePath(QStringLiteral("Rainbow.tbl")));
        ASSERT_TRUE(tbl.open(QIODevice::WriteOnly));
        tbl.write("Red Green Blue\n0 0 255\n255 0 0\n");
        tbl.close();
        GridGeometry geometry;
        geometry.columns = 5;
        geometry.rows = 3;
        geometry.cellWidth = 10.0;
        geometry.cellHeight = 10.0;
        // 15 values are 5 columns times 3 rows; a change to either size needs a new count here.
        const std::vector<double> values(15, 7.0);
        ASSERT_TRUE(WriteNativeGrid(QDir(dir.Path()).filePath(QStringLiteral("Res.grd")), geometry, values));
    }
    void TearDown() override
    {
        // The handler is static, so it would survive the frame, and a later test would find the
        // command enabled before installing it.
        CDlgSecView::SetDialogCommand(CDlgSecView::kCmdLoadSectionGrid, {});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }

    // Asks through the frame's dispatcher, not the view, so a true answer also needs the command
    // to be routed to the open section window.
    bool LoadEnabled() { return frame->Dispatcher()->QueryState(CDlgSecView::kCmdLoadSectionGrid).enabled; }
};

TEST_F(SectionGridLoadCommands, LoadSectionGridRunsFromTheSectionWindowAndPropertiesFromThePane)
{
    // The new map's page set-up is taken as offered.
    ZrModalDialog::SetRunner([](QDialog& d) {
        d.accept();
        return d.result();
    });
    ASSERT_NE(NewSectionMapWithPageSetup(*frame, QDir(dir.Path()).filePath(QStringLiteral("Load.zsec")),
                                         SecMapKind::Section),
              nullptr);
    CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    CDlgSecView* view = pane->GetActiveView();
    ASSERT_NE(view, nullptr);
    model::ZrSecBasemap* page = view->GetSectionMap();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(LoadEnabled()) << "nothing answers the command before it is installed";
    InstallSectionGridLoadTools(*frame);
    EXPECT_TRUE(LoadEnabled());

    // Cleared after the map is made, so that a set flag further down comes from the load.
    view->GetSecDoc()->SetModifiedFlag(false);
    const QString folder = QDir(dir.Path()).path() + QLatin1Char('/');
    ZrUiScript::SetScripted(true);
    ZrModalDialog::SetRunner([&folder](QDialog& d) {
        auto* load = dynamic_cast<CDlgLoadSGrid*>(&d);
        if (!load)
            return int(QDialog::Rejected);
        // The answer is queued before OnBrowseGrid, which takes it in place of a file chosen by
        // the user.
        ZrUiScript::PushFileAnswer(QStringList{folder + QStringLiteral("Res.grd")});
        load->OnBrowseGrid();
        load->m_strTblDir = folder;
        // The colour table is named without its suffix: with m_strTblDir it stands for the
        // Rainbow.tbl written in SetUp.
        load->m_template->setText(QStringLiteral("Rainbow"));
        load->m_sectionMap->setEditText(QStringLiteral("Loaded"));
        load->OnOK();
        return load->result();
    });
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdLoadSectionGrid));
    ZrUiScript::SetScripted(false);
    EXPECT_TRUE(view->GetSecDoc()->IsModified());
    model::CBaseGroup* layer = nullptr;
    // The view's id is not known beforehand, so it is looked up by name. Loading Res.grd is
    // expected to give a view "Res" holding a layer "Res"; the "Loaded" typed above plays no part
    // in the search.
    for (const model::ParentName& v : page->Views()) {
        if (v.strName == QStringLiteral("Res"))
            layer = page->FindGroupInView(QStringLiteral("Res"), v.nId);
    }
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->type, model::kGroupTypeSectionGrid);

    // The pane's "Properties" of that layer: the properties dialog on it.
    section::CSectionGrid* edited = nullptr;
    ZrModalDialog::SetRunner([&edited](QDialog& d) {
        if (auto* props = dynamic_cast<section::CDlgSectionGridingProperty*>(&d))
            edited = props->m_pGroup;
        return int(QDialog::Rejected);
    });
    // The command carries no layer of its own and works on the pane's selection, so the layer is
    // selected first.
    pane->SelectLayer(layer);
    EXPECT_TRUE(pane->OnCommand(CSectionGroupTools::kCmdLayerProperties));
    EXPECT_EQ(edited, layer);
}

} // namespace section_grid_load_commands_tests
