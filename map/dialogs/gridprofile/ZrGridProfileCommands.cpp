#include "map/dialogs/gridprofile/ZrGridProfileCommands.h"

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/gridprofile/CDlgGridProfile.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "map/view/CDlgMapView.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace zr {

namespace {

bool AnyGridOpen(const CMainFrame& frame)
{
    QStringList names;
    int index = 0;
    frame.GetOpenGridNames(names, index);
    return !names.isEmpty();
}

// Shows the new current line in the first visible window of the database.
void ShowCurrentLine(CMainFrame& frame, ZrDataBase* db)
{
    for (CChildFrame* w : CChildFrame::DatabaseFrames(frame)) {
        if (w->GetDataBase() != db || !frame.IsFrameVisible(w))
            continue;
        frame.ActivateChildFrame(w);
        if (CDlgGridView* view = w->GridView())
            view->RefreshLineView(db->GetIndex(), true);
        return;
    }
}

void RunProfileLine(CMainFrame& frame)
{
    QStringList grids;
    int active = 0;
    if (!frame.RequireOpenGrids(grids, active))
        return;
    ZrDataBase* db = frame.GetActiveDatabase();
    if (!db) {
        ZrMessageBox::Show(CMainFrame::NoDatabaseMessage(), CMainFrame::AppTitle(), QMessageBox::Ok,
                           QMessageBox::Information, &frame);
        return;
    }
    // The line is drawn on the map window in front, else the most recently
    // used one (every open grid has a window, so there is one).
    const std::vector<CChildFrameMap*> maps = MapWindows(frame);
    CDlgMapView* view = maps.empty() ? nullptr : maps.front()->GetMapView();
    if (!maps.empty())
        frame.ActivateChildFrame(maps.front());

    auto* dialog = new CDlgGridProfile(
        [&frame](const QString& path) -> const CGrdData* { return frame.GetGridDataByName(path); }, &frame);
    const mapdlg::ProjectMapSettingsPlace settings = mapdlg::ProjectMapSettings(&frame);
    dialog->SetSettingsFile(settings.ini, settings.folder);
    dialog->SetInitData(grids, active);
    dialog->SetDBPointer(db, QFileInfo(db->GetDbPath()).fileName());
    dialog->SetPickView(view, &frame);
    // The database may close while the line is drawn: the dialog asks
    // before writing.
    dialog->SetDatabaseCheck([&frame](const ZrDataBase* d) {
        std::vector<ZrDataBase*> open;
        frame.GetOpenDatabases(open);
        return std::find(open.begin(), open.end(), d) != open.end();
    });
    ZrOpenDialog::Open(*dialog, [&frame, dialog, db](int result) {
        dialog->deleteLater();
        if (result != QDialog::Accepted)
            return;
        // The database may have closed while the line was drawn.
        std::vector<ZrDataBase*> open;
        frame.GetOpenDatabases(open);
        if (std::find(open.begin(), open.end(), db) != open.end())
            ShowCurrentLine(frame, db);
    });
}

} // namespace

void InstallGridProfileCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(kCmdProfileLine, [main] { RunProfileLine(*main); }, [main] { return AnyGridOpen(*main); });
}

} // namespace zr
