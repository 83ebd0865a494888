#pragma once
// The colour coordinate of GetClassTexCoord, prepared once for the walks
// that colour millions of face vertices (the voxel skin, thick slices).
#include "scene3d/voxel/VoxelModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::scene3d::voxel {

// The class rule of GetClassTexCoord, prepared once: classes whose breaks
// rise are found by bisection with the same answer (the first class holding
// the value, so a shared break belongs to the lower class).
class ClassCoordinates {
public:
    ClassCoordinates(const std::vector<std::uint32_t>& colours, const std::vector<double>& breaks)
        : m_breaks(breaks), m_colours(colours.size())
    {
        m_classes = std::min(m_colours, breaks.empty() ? std::size_t(0) : breaks.size() - 1);
        m_sorted = std::is_sorted(breaks.begin(), breaks.begin() + static_cast<std::ptrdiff_t>(m_classes + (m_classes ? 1 : 0)));
    }

    float operator()(double v) const
    {
        if (v == kVoxelNull || m_classes == 0)
            return -1.0f;
        std::size_t c = m_classes;
        if (m_sorted) {
            // The first upper break not below v; its class holds v when the
            // lower break is not above it.
            const auto first = m_breaks.begin() + 1;
            const auto it = std::lower_bound(first, first + static_cast<std::ptrdiff_t>(m_classes), v);
            const std::size_t m = static_cast<std::size_t>(it - first);
            if (m < m_classes && m_breaks[m] <= v)
                c = m;
        } else {
            for (std::size_t m = 0; m < m_classes; ++m)
                if (m_breaks[m] <= v && v <= m_breaks[m + 1]) {
                    c = m;
                    break;
                }
        }
        if (c == m_classes)
            return -1.0f;
        return static_cast<float>((c + 0.5) / static_cast<double>(m_colours));
    }

private:
    const std::vector<double>& m_breaks;
    std::size_t m_colours;
    std::size_t m_classes = 0;
    bool m_sorted = false;
};

} // namespace zr::scene3d::voxel
