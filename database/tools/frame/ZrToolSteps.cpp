/*
 * Brackets a tool dialog's work between putting the dialog away and settling its run.
 */
#include "database/tools/frame/ZrToolSteps.h"

#include <QWidget>

#include "database/tools/frame/ZrToolFrame.h"

namespace zrtool {

void BeginToolSteps(QWidget* dialog, ZrStepper& stepper, const QString& caption)
{
    dialog->hide();
    stepper.Begin(caption, 500);
    stepper.Step(0, 100);
}

bool EndToolSteps(ZrToolRun& run, ZrStepper& stepper, bool workDone)
{
    // Work reported as not done skips the final step, so the run is cancelled.
    const bool completed = workDone && stepper.Step(100, 100);
    stepper.End();
    if (completed)
        run.Commit();
    else
        run.Cancel();
    return completed;
}

} // namespace zrtool
