#pragma once
// Entry points of the polygon and reference masks for the main frame's
// "Database Tools" > "Data Selection" commands.
class CDlgGridView;
class QWidget;
class ZrDataBase;

namespace zr {

inline constexpr int kCmdMaskXYByReference = 32945;
inline constexpr int kCmdMaskColumnByPolygon = 32946;
inline constexpr int kCmdMaskXYByPolygon = 32947;
inline constexpr int kCmdRestoreXY = 32949;
inline constexpr int kCmdCreateMaskColumn = 32952;

// Each runs its dialog modally over the view's database; the dialogs refresh
// the window themselves. Returns the dialog's result.
int RunMaskColumnByPolygon(CDlgGridView& view);
int RunMaskXYByPolygon(CDlgGridView& view);
int RunMaskXYByReference(CDlgGridView& view);
// Without a parent window; the command refreshes the window after OK.
int RunCreateMaskColumn(ZrDataBase& db, const void* busyKey = nullptr);
// "Restore X Y Coordinate Values": true when the coordinates were restored.
bool RunRestoreXY(ZrDataBase& db, QWidget* parent = nullptr);

// Plugs the five commands into the main frame's database commands.
void InstallMaskTools();

} // namespace zr
