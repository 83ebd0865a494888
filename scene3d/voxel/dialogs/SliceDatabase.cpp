/*
 * Exports the vertices of a slice layer as a line database in two stages. The slices that have
 * vertices are first listed and named; the export then asks for its lines by index, and a filler
 * computes the rows of one slice at a time. Each listed line carries its slice's index, because
 * skipped slices make the list shorter than the layer's own. Repeated vertices are dropped through
 * a hash set, which needs the hash and the comparison of a vertex to agree.
 */
#include "scene3d/voxel/dialogs/SliceDatabase.h"

#include "scene3d/voxel/layers/C3DTangentPlane.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace zr::scene3d::voxel {

namespace {

// A written vertex, compared value by value as doubles compare (0 and -0
// equal, NaN equal to nothing), so a set of them skips exactly what a look
// back over the rows written would.
struct SliceRowKey {
    double v[4];
    bool operator==(const SliceRowKey& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
};

struct SliceRowHash {
    std::size_t operator()(const SliceRowKey& k) const
    {
        // Each value is mixed into the running hash, so the order counts: (1, 2, 0, 0) and (2, 1,
        // 0, 0) normally land apart. A collision costs only an extra comparison, since the set
        // still decides by operator==.
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (double d : k.v) {
            // Equal values hash alike: -0 as 0.
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(d == 0.0 ? 0.0 : d);
            h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
        return std::size_t(h);
    }
};

} // namespace

std::vector<SliceDatabaseLine> SliceDatabaseLines(const C3DTangentPlane& layer)
{
    std::vector<SliceDatabaseLine> lines;
    // Advanced only when a custom slice gets a line. With an empty custom slice, an X slice and a
    // filled custom slice, the last is named "Custom Slice_1", not 2.
    int customNumber = 1;
    const std::size_t count = std::min(layer.Slices.size(), layer.Meshes.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (layer.Meshes[i].vertices.empty())
            continue;
        const SlicePlane& s = layer.Slices[i];
        QString name;
        switch (s.kind) {
        case kSliceX:
            name = QStringLiteral("X(%1)").arg(SliceCoordinateText(s.x));
            break;
        case kSliceY:
            name = QStringLiteral("Y(%1)").arg(SliceCoordinateText(s.y));
            break;
        case kSliceZ:
            name = QStringLiteral("Z(%1)").arg(SliceCoordinateText(s.z));
            break;
        default:
            name = QStringLiteral("Custom Slice_%1").arg(customNumber++);
            break;
        }
        lines.push_back({i, name});
    }
    return lines;
}

QStringList SliceDatabaseColumns()
{
    return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Properties")};
}

void SliceDatabaseRows(const C3DTangentPlane& layer, std::size_t slice, std::vector<double>& x,
                       std::vector<double>& y, std::vector<double>& z, std::vector<double>& value)
{
    x.clear();
    y.clear();
    z.clear();
    value.clear();
    // The columns are already cleared here, so an index past the meshes yields four empty columns,
    // not rows left from an earlier slice.
    if (slice >= layer.Meshes.size())
        return;
    const std::vector<SliceVertex>& vertices = layer.Meshes[slice].vertices;
    std::unordered_set<SliceRowKey, SliceRowHash> written;
    // Only a starting size; the set grows when more than half of the vertices are distinct.
    written.reserve(vertices.size() / 2 + 1);
    for (const SliceVertex& v : vertices) {
        // Compared in the mesh's own units, before the conversion below. The value is part of the
        // key, so two vertices at one place with different values give two rows.
        if (!written.insert(SliceRowKey{{v.x, v.y, v.z, v.value}}).second)
            continue;
        // With x0 = 100 and dx = 5, a vertex at 2.5 is written as 112.5. The property value is not
        // scaled.
        x.push_back(layer.x0 + v.x * layer.dx);
        y.push_back(layer.y0 + v.y * layer.dy);
        z.push_back(layer.z0 + v.z * layer.dz);
        value.push_back(v.value);
    }
}

LineDatabaseResult WriteSliceDatabase(CMainFrame* frame, const C3DTangentPlane& layer, const QString& path,
                                      QString& message)
{
    message.clear();
    if (layer.Slices.empty())
        return LineDatabaseResult::Cancelled;
    const std::vector<SliceDatabaseLine> lines = SliceDatabaseLines(layer);
    // Holds the layer and the list by reference, so it may be called only while this function is
    // running.
    const DatabaseLineFiller fill = [&layer, &lines](int index, DatabaseLine& line, QString&) {
        const SliceDatabaseLine& at = lines[std::size_t(index)];
        line.type = QStringLiteral("Line");
        line.number = at.name;
        line.columns.resize(4);
        // The column order must match SliceDatabaseColumns(), and the resize above must come first
        // because the four vectors are filled in place.
        SliceDatabaseRows(layer, at.slice, line.columns[0], line.columns[1], line.columns[2], line.columns[3]);
        return true;
    };
    return ExportLineDatabase(frame, path, QStringLiteral("Custom Slice Database"), SliceDatabaseColumns(),
                              int(lines.size()), fill, message);
}

} // namespace zr::scene3d::voxel
