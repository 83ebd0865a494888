#pragma once
// What the tests of the ways into the section tools' dialogs share: a
// database window test with the database commands and a tool's own ones
// installed (all put back afterwards), a section map opened beside a
// database window with a tool's layer in it, and the layer pane's
// "Properties" on that layer.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>
#include <QDockWidget>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sectiontooltest {

class SectionToolTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The frame with the database commands, and the tool's `commands`
    // installed by `installTools` (cleared again afterwards).
    void SetUpTool(std::vector<int> commands, const std::function<void()>& installTools)
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        installTools();
        m_toolCommands = std::move(commands);
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        for (int command : m_toolCommands)
            zr::SetDatabaseTool(command, {});
        zr::CSectionGroupTools::ClearHooks();
        zr::model::SetMapProgramFolder(QString());
        zr::model::SetMapUserFolder(QString());
        DatabaseWindowTest::TearDown();
        zr::SetSectionWindowMakers({});
        zr::SetSectionPageSetupAsker({});
    }

    // Where the pane's ways in are tried: a database window and a new
    // section map beside it with a group view "G" holding `viewName`.
    struct SectionBeside {
        CChildFrame* dbWindow = nullptr;
        zr::model::ZrSecBasemap* page = nullptr;
        int group = -1;
        int view = -1;
    };

    // Section windows with the pane's hooks of `installPaneHooks`, the
    // database "a.zdb" opened, and the section map file `mapFile` made
    // through its page setup.
    void OpenSectionBeside(const std::function<void(CMainFrame&)>& installPaneHooks, const QString& mapFile,
                           const QString& viewName, SectionBeside& out)
    {
        ASSERT_NO_FATAL_FAILURE(sectionframetest::InstallSectionMapFolders(folder, sectionframetest::kA4PaperTable));
        zr::InstallSectionWindows(*frame);
        zr::CSectionGroupTools::ClearHooks();
        installPaneHooks(*frame);
        out.dbWindow = Open(MakeDatabase(QStringLiteral("a.zdb")));
        ASSERT_NE(out.dbWindow, nullptr);
        zr::ZrModalDialog::SetRunner([](QDialog& d) {
            d.accept();
            return d.result();
        });
        zr::ZrPageDocument* made = zr::NewSectionMapWithPageSetup(*frame, folder + mapFile, zr::SecMapKind::Section);
        auto* doc = dynamic_cast<zr::CSecDoc*>(made);
        ASSERT_NE(doc, nullptr);
        out.page = doc->GetSectionMap();
        out.group = out.page->FindOrAddView(QStringLiteral("G"), -1, zr::model::D2DBox(1, 20, 1, 10), 3, 3);
        out.view = out.page->FindOrAddView(viewName, out.group, zr::model::D2DBox(1, 20, 1, 10), 4, 5);
    }

    // `owned` named as its view, at the top of it, in the pane's tree.
    template <class Layer>
    static Layer* AddLayer(SectionBeside& at, const QString& viewName, std::unique_ptr<Layer> owned)
    {
        auto* layer = static_cast<Layer*>(at.page->AddGroup(viewName, std::move(owned), viewName, at.view, true));
        at.page->RebuildLayerTree(false);
        return layer;
    }

    zr::CSectionGroupTools* Pane() const { return zr::SectionPaneOf(frame->Pane(32775)); }

    // The pane's "Properties" on its layer item `text`; `seen` is handed the
    // properties dialog of type Property it opens (rejected at once).
    template <class Property>
    static void RunLayerProperties(zr::CSectionGroupTools& pane, const QString& text,
                                   const std::function<void(Property&)>& seen)
    {
        sectionframetest::RunLayerProperties<Property>(pane, text, seen);
    }

private:
    std::vector<int> m_toolCommands;
};

} // namespace sectiontooltest
