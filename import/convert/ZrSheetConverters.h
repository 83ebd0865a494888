#pragma once
// Gives the text import wizard its in-process conversions of workbooks and
// Access databases. A conversion shows its progress and can be cancelled;
// a cancelled one tells the wizard so and leaves no file behind. A
// conversion that fails tells the user why, once per file (the wizard
// converts again each time it reads), and the wizard then reads the chosen
// file itself.
#include "app/progress/ZrToolProgress.h"

class CDlgImportAsciiSheet;

namespace zr::convert {

// `progress` is shown over each conversion (the main frame's by default).
void InstallSourceConverters(CDlgImportAsciiSheet& sheet, ZrToolProgress progress = FrameToolProgress());

} // namespace zr::convert
