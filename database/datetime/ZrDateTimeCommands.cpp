/*
 * Connects the two date-and-time column dialogs to a grid view. Each runner takes the view's
 * database, gives up with false when there is none, and runs its dialog modally on it. The merge
 * refreshes the view through a callback handed to its dialog, while the extraction refreshes it
 * here once the dialog has ended with OK. Installing the tools registers both runners under their
 * command ids, and the view then comes from the command's context.
 */
#include "database/datetime/ZrDateTimeCommands.h"

#include <QFileInfo>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/datetime/CDlgDateTimeTools.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

bool RunDateTimeMerge(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return false;
    CDlgDateTimeMerge dlg(db, &view);
    // The callback borrows the view and the database pointer, so it must not outlive this call;
    // the dialog holding it is a local and ends first.
    dlg.SetRefresh([&view, db](bool columnsDeleted) {
        view.RefreshLineView(db->GetIndex(), true);
        if (columnsDeleted) {
            // The X and Y columns may have moved down.
            view.ApplyCoordinateSystem();
            view.RefreshLineView(db->GetIndex(), true);
        }
    });
    return ZrModalDialog::Run(dlg) == QDialog::Accepted;
}

bool RunDateTimeGetChannel(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return false;
    std::vector<CDlgDateTimeGetChannel::Candidate> candidates;
    CDlgDateTimeGetChannel::OpenDatabaseLookup lookup;
    CZoralApp* app = CZoralApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (frame) {
        for (ZrChildFrame* f : frame->CollectProjectFrames()) {
            ZrDataBase* open = f ? f->GetDataBase() : nullptr;
            if (open && frame->IsFrameVisible(f))
                candidates.push_back({open->GetDbName(), open->GetDbPath()});
        }
        lookup = [frame](const QString& path) { return frame->GetDatabaseByName(path); };
    } else {
        candidates.push_back({db->GetDbName(), db->GetDbPath()});
        // The view's own database is used as it is, never opened a second time.
        lookup = [db](const QString& path) {
            // Compared as files rather than as text, so a relative and an absolute spelling of one
            // existing file still match.
            return QFileInfo(path) == QFileInfo(db->GetDbPath()) ? db : nullptr;
        };
    }
    CDlgDateTimeGetChannel dlg(db, std::move(candidates), std::move(lookup), ProcessTools::m_strProjectDir, &view);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    view.RefreshLineView(db->GetIndex(), true);
    return true;
}

void InstallDateTimeTools()
{
    SetDatabaseTool(kCmdDateTimeMerge, [](ZrDatabaseToolContext& c) { return RunDateTimeMerge(c.view); });
    SetDatabaseTool(kCmdExtractByTime, [](ZrDatabaseToolContext& c) { return RunDateTimeGetChannel(c.view); });
}

} // namespace zr
