#pragma once
// The rows a voxel model gives a line database: one line per horizontal
// layer of cells (bottom first), one row per cell of that layer, y index
// outer and x index inner, with the cell centre in "X", "Y", "Z" and the cell
// value in "Properties". Every cell is a row, null cells included (their
// value stays the null value, which is also the database's missing value).
//
// Centres: x0 + (i + 0.5)·dx on regular and lithology grids, the midpoint of
// the two bounding nodes on rectilinear grids. A model of any other grid
// type gives no line.
//
// Columns are filled whole, one layer at a time, so that a writer hands the
// database four arrays per line instead of four values per cell.
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace zr::scene3d::voxel {

class VoxelModel;

// "X", "Y", "Z", "Properties", in that order.
QStringList VoxelDatabaseColumns();

// The cell centres along each axis (nx, ny, nz values); empty for a grid
// type without rows or node lists that do not match the counts.
struct VoxelCellCentres {
    std::vector<double> x, y, z;
};
VoxelCellCentres VoxelCentres(const VoxelModel& model);

// Lines the model gives: nz for grid types 0, 1 and 2 whose values match
// the counts, else 0.
int VoxelDatabaseLineCount(const VoxelModel& model);
// Rows of each line (nx × ny); 0 when the product does not fit an int.
int VoxelDatabaseRowCount(const VoxelModel& model);
// The number part of line `layer`'s name: "Z" and layer + 1.
QString VoxelDatabaseLineNumber(int layer);

// Fills the four columns of line `layer` (each VoxelDatabaseRowCount long).
// False, with nothing written, for a layer out of range or spans of another
// length.
bool FillVoxelDatabaseLine(const VoxelModel& model, const VoxelCellCentres& centres, int layer, std::span<double> x,
                           std::span<double> y, std::span<double> z, std::span<double> value);

} // namespace zr::scene3d::voxel
