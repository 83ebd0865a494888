/*
 * Puts the draw-grid command on the main frame with two callbacks, one that runs it and one that
 * decides whether it is enabled. Both ask first whether the active child window is a map window.
 * With a map in front, a database window is activated, after a prompt if none is visible, and then
 * the database command runs. With any other window in front, the command goes straight to the
 * database side.
 */
#include "map/dialogs/document/MapDocumentCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "platform/ui/ZrChildFrame.h"

namespace zr::document {

namespace {

// The first visible database window from the active window on, activated.
ZrChildFrame* ActivateNextDatabaseWindow(CMainFrame& frame)
{
    // The walk starts with the active window itself, so a visible database window already in front
    // is the one kept.
    for (ZrChildFrame* f = frame.ActiveChildFrame(); f; f = frame.NextVisibleChildFrame(f)) {
        if (f->DocKind() == ZrDocKind::Database && frame.IsFrameVisible(f)) {
            frame.ActivateChildFrame(f);
            return f;
        }
    }
    return nullptr;
}

bool MapClassWindowInFront(CMainFrame& frame)
{
    return CChildFrameMap::From(frame.ActiveChildFrame()) != nullptr;
}

} // namespace

bool DrawGridFromMap(CMainFrame& frame)
{
    // Tested first, so that a missing tool neither switches windows nor prompts.
    if (!HasDatabaseTool(kCmdDrawGrid))
        return false;
    if (!ActivateNextDatabaseWindow(frame)) {
        if (!frame.PromptOpenDatabase())
            return false;
        // The search is repeated because the prompt's result alone does not put a database window
        // in front, which the command run below relies on.
        if (!ActivateNextDatabaseWindow(frame))
            return false;
    }
    return RunDatabaseCommand(frame, kCmdDrawGrid);
}

void InstallMapDocumentCommands(CMainFrame& frame)
{
    // The callbacks keep this plain pointer, so the frame must outlive its registered commands.
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdDrawGrid,
        [main] {
            if (MapClassWindowInFront(*main))
                DrawGridFromMap(*main);
            else
                RunDatabaseCommand(*main, kCmdDrawGrid);
        },
        [main] {
            // A map window in front offers to open a database when none is open.
            if (MapClassWindowInFront(*main))
                return HasDatabaseTool(kCmdDrawGrid);
            return IsDatabaseCommandEnabled(*main, kCmdDrawGrid);
        });
}

} // namespace zr::document
