#pragma once
// The 3-D map's "3D Voxel Cutting" (33535) and "Save as Database" (33686):
// both offered whenever a 3-D map is active (their dialogs say when the map
// holds no voxel layer); the database written by the second opens in a
// database window.
#include <QString>

class CMainFrame;
class QWidget;

namespace zr::scene3d {
class C3DView;
class Zr3DBase;
} // namespace zr::scene3d

namespace zr::scene3d::voxel {

inline constexpr int kCmd3DVoxelCutting = 33535;
inline constexpr int kCmdVoxelSaveAsDatabase = 33686;

// Registers both commands with the 3-D map; again changes nothing.
void InstallVoxelCutting3DTools();

// "Voxel Cutting" over the scene (the result layer goes into the same map);
// true when a layer was added.
bool Run3DVoxelCuttingDialog(QWidget* parent, Zr3DBase& scene, C3DView* view);
// "Save as Database" over the scene; the database written, or "" when none
// was. `frame` (may be null) holds the database windows.
QString Run3DVoxelSaveDataDialog(QWidget* parent, Zr3DBase& scene, CMainFrame* frame);
// Opens a written database in a database window of `frame`; false without
// the frame's database windows or when the file would not open.
bool OpenWrittenDatabase(CMainFrame* frame, const QString& path);

} // namespace zr::scene3d::voxel
