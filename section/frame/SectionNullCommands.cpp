// "Create Section Map by Coordinates" on the active database window, and the
// empty section's properties from the layer pane.
#include "section/frame/SectionNullCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionNull.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/layers/CSectionNull.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <vector>

class ZrDataBase;

namespace zr {

namespace {

constexpr int kCmdCreateSectionMapByCoordinates = 33509;

// Turns the frame's out-parameter call into a value, so both dialogs below can take a fresh list
// each time they open.
std::vector<ZrDataBase*> OpenDatabasesOf(const CMainFrame& frame)
{
    std::vector<ZrDataBase*> databases;
    frame.GetOpenDatabases(databases);
    return databases;
}

} // namespace

void InstallSectionNullTools(CMainFrame& frame)
{
    // This lambda captures nothing: the frame, database and view all come from the context of the
    // call, so it works on whatever the command was started on.
    SetDatabaseTool(kCmdCreateSectionMapByCoordinates, [](ZrDatabaseToolContext& c) {
        section::CDlgSectionNull dialog;
        CMainFrame* main = &c.frame;
        dialog.m_pDataBase = &c.db;
        dialog.SetTargets(MainFrameSectionTargets(*main));
        dialog.SetOpenDatabases(OpenDatabasesOf(*main));
        // The key is derived from the database view, the same window the command was started on.
        dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });

    // The pane handler is given no frame, so it keeps this pointer; the frame must outlive the
    // registered handler.
    CMainFrame* main = &frame;
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionNull, [main](CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer) {
            // A layer of another class is turned down before a dialog is built, and the caller
            // gets false as it does after Cancel.
            auto* section = dynamic_cast<section::CSectionNull*>(&layer);
            if (!section)
                return false;
            section::CDlgSectionNull dialog;
            dialog.m_pGroup = section;
            dialog.SetLayerDocument(&doc);
            dialog.SetOpenDatabases(OpenDatabasesOf(*main));
            dialog.OnInitDialog();
            const bool ok = ZrModalDialog::Run(dialog) == QDialog::Accepted;
            if (ok)
                view.EndDrawingTool();
            return ok;
        });
}

} // namespace zr
