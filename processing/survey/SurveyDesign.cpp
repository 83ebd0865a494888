#include "processing/survey/SurveyDesign.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/launch/ProcessingRegistry.h"
#include "processing/survey/CDlgAreaWiring.h"

namespace survey {

namespace {

constexpr int kCmdLayoutSurveyLines = 33301;

// Runs the layout dialog on `db` and waits for it (the database commands and
// the processing functions answer once their tool has ended). `written` is
// the database it wrote, empty for a text output or a cancel.
int RunLayoutDialog(ZrDataBase* db, QWidget* parent, QString& written)
{
    CDlgAreaWiring dialog(db, parent);
    const int result = zr::ZrOpenDialog::OpenAndWait(dialog);
    written = result == QDialog::Accepted ? dialog.ResultPath() : QString();
    return result;
}

} // namespace

void InstallSurveyDesign()
{
    zr::SetDatabaseTool(kCmdLayoutSurveyLines, [](zr::ZrDatabaseToolContext& c) {
        return RunLayoutDialog(&c.db, &c.window, c.openAfter) == QDialog::Accepted;
    });
    using zr::proc::Kernel;
    using zr::proc::ProcCall;
    zr::proc::ProcessingRegistry::SetKernel(Kernel::SurveyLayout, [](ProcCall& call) {
        QString written;
        if (RunLayoutDialog(call.db, call.view, written) != QDialog::Accepted)
            return -1;
        call.result[0] = written;
        return 0;
    });
}

} // namespace survey
