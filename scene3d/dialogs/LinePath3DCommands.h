#pragma once
// The survey-data commands of the 3-D map: 33392 "3D Lines" (line paths)
// and 33578 "3D Label" (XYZ labels), each on the active database, and the
// layer pane's properties of both layer kinds.
#include <QtGlobal>

#include <functional>

class QWidget;
class ZrDataBase;

namespace zr::scene3d {

class C3DLinePath;
class C3DView;
class C3DXYZLabel;
class Zr3DBase;

inline constexpr int kCmd3DLines = 33392;
inline constexpr int kCmd3DLabel = 33578;

// How a 3-D map command gets its dialog: the 3-D document's registry
// (C3DDoc::SetViewLayerDialogRunner), handed in so that the dialogs need
// not link the document window.
using Survey3DCommandInstaller =
    std::function<void(int commandId, std::function<bool(Zr3DBase& scene, C3DView* view, QWidget* parent)>)>;
// Registers both layer kinds, their properties in the layer pane and the
// two commands. Calling it again changes nothing.
void InstallLinePath3DTools(const Survey3DCommandInstaller& install);

// The commands' dialogs on a scene with a database (null: the main frame's
// active database, asked for when none is open). True when the scene changed.
bool Run3DLinePathDialog(QWidget* parent, Zr3DBase& scene, C3DLinePath* edited, ZrDataBase* db = nullptr);
bool Run3DXYZLabelDialog(QWidget* parent, Zr3DBase& scene, C3DXYZLabel* edited, ZrDataBase* db = nullptr);

} // namespace zr::scene3d
