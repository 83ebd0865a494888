/*
 * Turns a computed geological model into a lithology voxel grid, and writes that grid, its legend
 * and the basal surfaces to separate files. The block writer goes through the in-memory conversion
 * and then adds the topography, while the other two writers read the result directly. Grid and
 * legend file are tied together by the stratum code 1..n. Failure is a false return, with a
 * message from the writers if the caller passed a string for it.
 */
#include "libs/strata/kernel/GeoModelOutputs.h"

#include "libs/strata/kernel/GeoKernelFields.h"
#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/StrataFaceFile.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zr::strata {

namespace geokernel_outputs {

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace geokernel_outputs

// Works on a local model that is moved out last, so a false return leaves the caller's voxel
// untouched.
bool MakeLithologyVoxel(const GeoModelResult& result, scene3d::voxel::VoxelModel& voxel)
{
    using namespace scene3d::voxel;
    VoxelModel vm;
    vm.GridType = kLithologyGrid;
    vm.nx = result.nx, vm.ny = result.ny, vm.nz = result.nz;
    const std::size_t cells = vm.CellCount();
    if (cells == 0 || result.codes.size() != cells)
        return false;
    vm.x0 = result.box.minX, vm.y0 = result.box.minY, vm.z0 = result.box.minZ;
    vm.dx = (result.box.maxX - result.box.minX) / result.nx;
    vm.dy = (result.box.maxY - result.box.minY) / result.ny;
    vm.dz = (result.box.maxZ - result.box.minZ) / result.nz;
    // A flat or inverted box gives a zero or negative cell size and is refused here.
    for (const double size : {vm.dx, vm.dy, vm.dz})
        if (!std::isfinite(size) || !(size > 0))
            return false;
    const std::size_t classes = result.legend.size();
    vm.Values.resize(cells);
    for (std::size_t c = 0; c < cells; ++c) {
        const std::uint8_t code = result.codes[c];
        // Air (0) and codes beyond the legend both become null, so a value that is set has a
        // class.
        vm.Values[c] = code >= 1 && code <= classes ? double(code) : kVoxelNull;
    }
    vm.ClassColors.reserve(classes);
    vm.ClassBreaks.reserve(classes + 1);
    // Breaks lie halfway between codes: three classes give 0.5, 1.5, 2.5, 3.5, and code 2 falls in
    // the second interval.
    vm.ClassBreaks.push_back(0.5);
    for (std::size_t c = 1; c <= classes; ++c) {
        // Holds the stratum code, not an RGB value; the real colours go into the legend file.
        vm.ClassColors.push_back(std::uint32_t(c));
        vm.ClassBreaks.push_back(double(c) + 0.5);
    }
    vm.Min = 1;
    // With an empty legend this keeps Max from dropping below Min.
    vm.Max = double(std::max<std::size_t>(classes, 1));
    vm.UpdateExtent();
    voxel = std::move(vm);
    return true;
}

bool WriteLithologyBlock(const GeoModelResult& result, const QString& path, QString* error)
{
    using namespace scene3d::voxel;
    VoxelModel vm;
    if (!MakeLithologyVoxel(result, vm))
        return geokernel_outputs::Fail(error, VoxelWriteMessage(path));
    // With a topography the file carries it as the bottom clip surface, in
    // fractional z indices; the air above it is already null in the codes.
    const std::vector<double>* topo = result.TopographySamples();
    if (topo && !topo->empty()) {
        vm.SurfaceMode = kClipBetween;
        vm.BottomClip.resize(topo->size());
        // The no-topography marker must be mapped to null before conversion, or it would be
        // treated as an elevation.
        for (std::size_t c = 0; c < topo->size(); ++c)
            vm.BottomClip[c] = (*topo)[c] == kGeoNullZ ? kVoxelNull : vm.ZToIndex((*topo)[c]);
    }
    if (!vm.WriteLithologyVoxelFile(path))
        return geokernel_outputs::Fail(error, VoxelWriteMessage(path));
    return true;
}

bool WriteLithologyLegend(const GeoModelResult& result, const QString& path, QString* error)
{
    QByteArray text("ZRLITH_1.0\n");
    for (std::size_t c = 0; c < result.legend.size(); ++c) {
        const StrataParam& p = result.legend[c];
        // Red is the low byte: colour 0x332211 is written as 17,34,51.
        text += QByteArray::number(qulonglong(c + 1)) + ',' + p.name.toUtf8() + ',' +
                QByteArray::number(p.colour & 0xFF) + ',' + QByteArray::number((p.colour >> 8) & 0xFF) + ',' +
                QByteArray::number((p.colour >> 16) & 0xFF) + '\n';
    }
    QString why;
    if (!zr::WriteFileAtomically(path, [&text](CArchive& ar) { ar.Write(text.constData(), text.size()); }, &why))
        return geokernel_outputs::Fail(error, why.isEmpty() ? path : why);
    return true;
}

bool WriteModelInterfaces(const GeoModelResult& result, const QString& path, QString* error)
{
    return scene3d::WriteFaceFile(path, result.interfaces, error);
}

} // namespace zr::strata
