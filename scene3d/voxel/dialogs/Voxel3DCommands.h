#pragma once
// The voxel commands of the program: "Load 3D Voxel" (33350) and "3D Voxel
// Relief" (33412) of the 3-D map, the layer pane's "Volume Estimation"
// (33411) and "Voxel Information" (33408) and the properties of a voxel
// layer, the main frame's "3D Voxel Interpolation" (33353) on the active
// database, and a new 3-D map made around one voxel file.
#include <QString>

class CMainFrame;
class QWidget;

namespace zr::scene3d::voxel {

class C3DVoxel;

inline constexpr int kCmdLoad3DVoxel = 33350;
inline constexpr int kCmd3DVoxelRelief = 33412;
inline constexpr int kCmdVoxelInterpolation = 33353;
inline constexpr int kCmdVolumeEstimation = 33411;
inline constexpr int kCmdVoxelInformation = 33408;

// Registers the voxel layer kind and every command above. Called once at
// start-up, before the main frame's installers run; again changes nothing.
void InstallVoxel3DTools();

// "Volume Estimation:" and the volume with six decimals.
QString VolumeEstimationText(double volume);
// The layer's volume in a message box; nothing when the layer could not
// estimate it (it has said why). The volume, or the null value.
double ShowVoxelVolume(C3DVoxel& layer, QWidget* parent);
// The same for a volume a layer estimated: its message when the volume is
// the null value (nothing after a cancel), else the volume.
double ShowEstimatedVolume(double volume, const QString& error, QWidget* parent);

// A 3-D map beside a voxel file (the file's path with ".zr3d" for its last
// extension) holding the file as the layer "Voxel_" + its name. The layer is
// loaded before the map is made: when it cannot be, nothing is made and an
// earlier map of that name stays as it was. True when the map shows with
// its layer.
bool New3DMapWithVoxel(CMainFrame& frame, const QString& voxelPath);

} // namespace zr::scene3d::voxel
