#pragma once
// The opening and closing steps every tool dialog's OK shares: the dialog
// out of the way and the progress started; the progress completed and ended,
// and the tool run committed or returned to its checkpoint.
#include <QString>

class QWidget;

namespace zrtool {

class ZrStepper;
class ZrToolRun;

// Hides `dialog`, then starts `stepper` with `caption` (shown after the usual
// delay) at 0 of 100.
void BeginToolSteps(QWidget* dialog, ZrStepper& stepper, const QString& caption);

// When `workDone`, steps `stepper` to 100 of 100 (false when the user
// cancelled there); ends the progress; commits `run` when the work is done
// and not cancelled, otherwise returns it to its checkpoint. True when
// committed.
bool EndToolSteps(ZrToolRun& run, ZrStepper& stepper, bool workDone);

} // namespace zrtool
