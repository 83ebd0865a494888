/*
 * Registers the two text commands and runs their dialogs over the active map page. Both start
 * through the same helper and report refusals the same way, but they place text at different
 * moments. The text block is placed from a callback while its dialog is in use, whereas the custom
 * text is placed only after its dialog has been accepted.
 */
#include "map/dialogs/layout/LayoutCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgTextBallon.h"
#include "map/dialogs/layout/CDlgTextBlock.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>
#include <QPointer>

#include <optional>

namespace zr::layout {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

using mapdlg::DocumentTargetOf;

// The command over the active map window; null when there is none or its
// map is busy (the user was told).
MapDialogCommand* StartTextCommand(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return nullptr;
    return MapDialogCommand::Start(frame, target);
}

// Only a refusal that carries a message is shown; any other end, or a refusal with empty text,
// passes silently.
void ShowRefusal(const document::CommandResult& result, QWidget* parent)
{
    if (result.end == document::CommandEnd::Refused && !result.message.isEmpty())
        ZrMessageBox::Info(result.message, QStringLiteral("Tip!"), parent);
}

// The view, the frame, the remembered settings and the placing callback are all handed over before
// Initialize runs.
void RunInsertText(CMainFrame& frame)
{
    MapDialogCommand* command = StartTextCommand(frame);
    if (!command)
        return;
    auto* dialog = new CDlgTextBlock(&frame);
    dialog->SetView(command->Target().view.data());
    dialog->SetFrame(&frame);
    mapdlg::RememberInProjectSettings(frame, *dialog);
    // The dialog holds the callback and may call it when the command no longer exists. The guarded
    // pointer then reads null, and the extra test covers a command whose target has gone.
    QPointer<MapDialogCommand> guarded = command;
    dialog->SetPlaceBlock([guarded, dialog](const document::TextBlockInput& input) {
        if (!guarded || !guarded->TargetAlive())
            return false;
        // InsertText takes its input through a function; the values are already at hand here, so
        // that function always returns a filled optional.
        const document::CommandResult result =
            document::InsertText(DocumentTargetOf(*guarded), [&input] { return std::optional(input); });
        ShowRefusal(result, dialog);
        // The dialog gets true only for a completed placement, so a refusal and any other end look
        // alike to it.
        return result.end == document::CommandEnd::Done;
    });
    dialog->Initialize();
    command->Open(dialog, mapdlg::FinishOnMapWhenAccepted(command));
}

void RunCustomText(CMainFrame& frame)
{
    MapDialogCommand* command = StartTextCommand(frame);
    if (!command)
        return;
    auto* dialog = new CDlgTextBallon(&frame);
    dialog->SetView(command->Target().view.data());
    dialog->SetFrame(&frame);
    mapdlg::RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    // The handler reads the dialog's result, so the dialog must still exist when it runs. A
    // refusal is shown over the main window, and the command then does not go on to finish on the
    // map.
    command->Open(dialog, [command, dialog, main = &frame](int result) {
        if (result != QDialog::Accepted)
            return;
        const document::CommandResult placed = document::CustomText(
            DocumentTargetOf(*command), [dialog] { return std::optional(dialog->Result()); });
        ShowRefusal(placed, main);
        if (placed.end == document::CommandEnd::Done)
            command->FinishOnMap();
    });
}

} // namespace

void InstallTextCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // One enabling test is copied into both registrations; it asks for a page window in front but,
    // unlike the start helper, does not ask for an idle one.
    const auto enabled = [main] { return mapdlg::PageWindowInFront(*main) != nullptr; };
    frame.RegisterCommand(document::kCmdInsertText, [main] { RunInsertText(*main); }, enabled);
    frame.RegisterCommand(document::kCmdCustomText, [main] { RunCustomText(*main); }, enabled);
}

} // namespace zr::layout
