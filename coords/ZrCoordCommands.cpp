/*
 * Ties each coordinate command id to a modal dialog on the active database window's grid view and
 * updates that window once the dialog is accepted. The handlers registered at start-up call
 * RunCoordinateCommand, so a menu item and a direct call take the same path.
 */
#include "coords/ZrCoordCommands.h"

#include "database/commands/ZrDatabaseCommands.h"

#include <memory>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "coords/tools/CDlgProjCoordSettings.h"
#include "coords/tools/CDlgProjCoordinateTransform.h"
#include "coords/tools/CDlgProjInterpolateXY.h"
#include "coords/tools/CDlgProjLocal.h"
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

constexpr int kCommands[] = {kCmdSpecifyCurrentCoordinateColumn, kCmdCoordinateSystemSettings,
                             kCmdCoordinatesTransformation,      kCmdLonLatToXY,
                             kCmdXYToLonLat,                     kCmdInterpolateCoordinates};

// An id outside the six gives null, which RunCoordinateCommand reports as false, just like a
// cancelled dialog.
std::unique_ptr<QDialog> MakeDialog(int id, CDlgGridView& view)
{
    switch (id) {
    case kCmdSpecifyCurrentCoordinateColumn:
        return std::make_unique<CDlgProjCurCoordSetting>(view);
    case kCmdCoordinateSystemSettings:
        return std::make_unique<CDlgProjGeoreferCoordSetting>(view);
    case kCmdCoordinatesTransformation:
        return std::make_unique<CDlgProjCoordinateTransform>(view);
    case kCmdLonLatToXY:
        return std::make_unique<CDlgProjGeoToLocal>(view);
    case kCmdXYToLonLat:
        return std::make_unique<CDlgProjLocalToGeo>(view);
    case kCmdInterpolateCoordinates:
        return std::make_unique<CDlgProjInterpolateXY>(view);
    default:
        return nullptr;
    }
}

} // namespace

bool RunCoordinateCommand(CMainFrame& frame, int id)
{
    CChildFrame* window = DatabaseWindowForTool(frame);
    if (!window)
        return false;
    CDlgGridView* view = window->GridView();
    ZrDataBase* db = view->GetDataBase();
    std::unique_ptr<QDialog> dialog = MakeDialog(id, *view);
    if (!dialog || ZrModalDialog::Run(*dialog) != QDialog::Accepted)
        return false;
    // The index is read after the dialog has closed, so the line shown is the one current at that
    // moment.
    view->RefreshLineView(db->GetIndex(), true);
    if (id == kCmdSpecifyCurrentCoordinateColumn || id == kCmdCoordinateSystemSettings
        || id == kCmdCoordinatesTransformation) {
        // The system is applied before it is shown; the other way round the window would show the
        // previous one.
        view->ApplyCoordinateSystem();
        window->ShowCoordinateSystem();
    }
    return true;
}

void InstallCoordinateTools(CMainFrame& frame)
{
    // The id is captured by value because the loop variable ends with each pass; the frame is
    // captured by reference and must outlive its handlers.
    for (const int id : kCommands)
        frame.RegisterCommand(
            id, [&frame, id] { RunCoordinateCommand(frame, id); },
            [&frame] { return frame.FindDatabaseFrame(0) != nullptr; });
}

} // namespace zr
