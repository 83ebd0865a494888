#pragma once
// The file-dialog filter of every grid kind the grid reader knows. The
// reader tells the kinds apart by their first bytes, not by the name, so the
// first entry lists the usual extensions of all of them and the last lets
// any file be chosen.
#include <QString>

namespace zr::mapdlg {

QString GridFileFilter();

} // namespace zr::mapdlg
