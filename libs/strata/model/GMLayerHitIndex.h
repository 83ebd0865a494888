#pragma once
// Where a 2-D layer's feature points and occurrences sit in client pixels,
// bucketed in a uniform grid, so a click, a line pick or a rectangle over a
// layer of 10^5 points looks at a handful of cells instead of every point.
// The layer builds it lazily and drops it when its mapping or its data
// change; the index only answers, it never edits.
#include "libs/strata/GeoModelTypes.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::strata {

// One point of a feature line: the stratum (or fault) name, the line's index
// in the stratum's lines on the layer, and the point's index in the line.
struct SingleFeature {
    QString stratum;
    int line = 0;
    int index = 0;
    bool operator==(const SingleFeature&) const = default;
};

// One occurrence: the stratum name and its index in the stratum's
// occurrences on the layer.
struct SingleOccurrence {
    QString stratum;
    int index = 0;
    bool operator==(const SingleOccurrence&) const = default;
};

class GMLayerHitIndex {
public:
    // What an entry refers to. Entries are numbered in data order: strata by
    // name, in each the feature lines point by point, then the occurrences.
    struct Entry {
        double cx = 0, cy = 0; // client position
        double px = 0, py = 0; // plane coordinates (plan x/y; section chainage/z)
        int stratum = 0;       // index into Strata()
        int line = -1;         // -1 for an occurrence
        int index = 0;
    };
    struct Segment {
        int first = 0; // entry of the segment's first point; the second is first + 1
    };

    void Clear();
    // Entries in data order; segments between consecutive points of a line.
    void Build(std::vector<QString> strata, std::vector<Entry> entries);

    const std::vector<QString>& Strata() const { return m_strata; }
    const std::vector<Entry>& Entries() const { return m_entries; }

    // The entry nearest to `p` within `radius` pixels (ties: the lowest
    // entry), or -1.
    int Nearest(const QPointF& p, double radius) const;
    // The first point entry of the line segment nearest to `p` within
    // `radius` pixels (ties: the lowest entry), or -1.
    int NearestSegment(const QPointF& p, double radius) const;
    // Every entry whose client position may lie in `clientRect` (a superset
    // of those inside), ascending.
    void Candidates(const QRectF& clientRect, std::vector<int>& out) const;

private:
    bool cellRange(double lo, double hi, bool xAxis, int& first, int& last) const;

    std::vector<QString> m_strata;
    std::vector<Entry> m_entries;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    int m_nx = 0, m_ny = 0;
    std::vector<std::uint32_t> m_pointStart, m_points;     // cell -> entries
    std::vector<std::uint32_t> m_segmentStart, m_segments; // cell -> segment first entries
    std::vector<std::uint32_t> m_longSegments;             // segments spanning many cells
};

} // namespace zr::strata
