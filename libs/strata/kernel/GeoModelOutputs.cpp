#include "libs/strata/kernel/GeoModelOutputs.h"

#include "libs/strata/kernel/GeoKernelFields.h"
#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/StrataFaceFile.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace zr::strata {

namespace geokernel_outputs {

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace geokernel_outputs

bool WriteLithologyBlock(const GeoModelResult& result, const QString& path, QString* error)
{
    using namespace scene3d::voxel;
    if (result.IsEmpty() || std::size_t(result.nx) * std::size_t(result.ny) * std::size_t(result.nz) !=
                                result.codes.size())
        return geokernel_outputs::Fail(error, VoxelWriteMessage(path));
    VoxelModel vm;
    vm.GridType = kLithologyGrid;
    vm.nx = result.nx, vm.ny = result.ny, vm.nz = result.nz;
    vm.x0 = result.box.minX, vm.y0 = result.box.minY, vm.z0 = result.box.minZ;
    vm.dx = (result.box.maxX - result.box.minX) / result.nx;
    vm.dy = (result.box.maxY - result.box.minY) / result.ny;
    vm.dz = (result.box.maxZ - result.box.minZ) / result.nz;
    vm.Values.resize(result.codes.size());
    for (std::size_t c = 0; c < result.codes.size(); ++c)
        vm.Values[c] = result.codes[c] == 0 ? kVoxelNull : double(result.codes[c]);
    for (std::size_t c = 1; c <= result.legend.size(); ++c)
        vm.ClassColors.push_back(std::uint32_t(c));
    // With a topography the file carries it as the bottom clip surface, in
    // fractional z indices; the air above it is already null in the codes.
    const std::vector<double>* topo = result.TopographySamples();
    if (topo && !topo->empty()) {
        vm.SurfaceMode = kClipBetween;
        vm.BottomClip.resize(topo->size());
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
