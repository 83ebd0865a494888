#include "database/columns/ZrColumnCommands.h"

#include "database/CDlgGridView.h"

namespace zr {

void RunColumnEdit(CDlgGridView& /*view*/, int /*column*/) {}
void RunNewColumn(CDlgGridView& /*view*/) {}
void RunInsertColumn(CDlgGridView& /*view*/, int /*column*/) {}
void ShowColumnListPopup(CDlgGridView& /*view*/, const QRect& /*headerCell*/, int /*bottomY*/) {}
void RunAddArrayUnit(CDlgGridView& /*view*/) {}

} // namespace zr
