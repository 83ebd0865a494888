#pragma once
// Gives the text import wizard its in-process conversions of workbooks and
// Access databases. A conversion that fails tells the user why, once per
// file (the wizard converts again each time it reads), and the wizard then
// reads the chosen file itself.
class CDlgImportAsciiSheet;

namespace zr::convert {

void InstallSourceConverters(CDlgImportAsciiSheet& sheet);

} // namespace zr::convert
