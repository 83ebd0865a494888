#pragma once
// The samples of a slice layer as a new line database: one line per slice
// that has vertices, named "X(12.5)", "Y(…)", "Z(…)" after the slice's
// coordinate or "Custom Slice_n" with n counting the custom slices written,
// and one row per distinct vertex (x, y, z, value) of the slice, in the
// order of its first appearance, with the columns X, Y, Z (world) and
// Properties.
#include "scene3d/voxel/dialogs/VoxelDatabaseExport.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class CMainFrame;

namespace zr::scene3d::voxel {

class C3DTangentPlane;

struct SliceDatabaseLine {
    std::size_t slice = 0; // index into the layer's slice list and meshes
    QString name;
};

// The lines the layer gives, walking its slice list and meshes in step and
// stopping at the end of the shorter.
std::vector<SliceDatabaseLine> SliceDatabaseLines(const C3DTangentPlane& layer);
// "X", "Y", "Z", "Properties".
QStringList SliceDatabaseColumns();
// The rows of one slice: each vertex whose four values were not written
// before for this slice, placed in world units (x0 + x·dx, ...).
void SliceDatabaseRows(const C3DTangentPlane& layer, std::size_t slice, std::vector<double>& x,
                       std::vector<double>& y, std::vector<double>& z, std::vector<double>& value);

// Writes the database to `path` (absolute, with its extension) under the
// progress title "Custom Slice Database". A layer without slices writes
// nothing and gives Cancelled (no file, no message). On Failed `message`
// says why and no file is left.
LineDatabaseResult WriteSliceDatabase(CMainFrame* frame, const C3DTangentPlane& layer, const QString& path,
                                      QString& message);

} // namespace zr::scene3d::voxel
