#pragma once
// The curve groups of a profile pane and the colour palette they draw from,
// kept apart from the widget so that the bookkeeping (colours, axis links,
// column renumbering) can be checked without drawing.
#include <QColor>

#include <array>
#include <cstdint>
#include <vector>

class CChartAxis;

// One legend entry: one channel, or the elements of an array channel that
// share their style settings.
struct ProfileCurveGroup {
    std::vector<int> channels;           // line channel indices, one curve each
    std::vector<int> seriesIds;          // chart series of each channel, -1 when not drawn
    std::vector<std::int32_t> colours;   // 0x00BBGGRR, parallel to channels (may be shorter)
    int breakAtNull = 0;
    int decimate = 1;
    int lineType = 0;   // 0 solid .. 4 double-dot-dash
    int lineWidth = 0;  // 0..3 for 1..4 pixels
    int curveType = 1;
    int dataId = 0;     // draw point symbols
    int symbol = 0;
    int symbolSize = 0; // 0 small, 1 medium, 2 large
    int log = 0;
    double logBase = 10.0;
    int yAxisLink = 0;  // index of the group whose Y axis this one uses
    CChartAxis* yAxis = nullptr;

    bool Holds(int channel) const;
    // Colour of curve `position`; a list shorter than the channels is never
    // read past its end: the missing ones fall back to `fallback`.
    std::int32_t ColourAt(std::size_t position, std::int32_t fallback) const;
};

QColor ColourFromRef(std::int32_t ref);
std::int32_t RefFromColour(const QColor& colour);

// The 39 curve colours with their "in use" marks.
class ZrProfilePalette {
public:
    static constexpr int kSize = 39;
    static const std::array<std::int32_t, kSize>& Colours();

    // The first free colour, then marked used; a random colour when all are used.
    std::int32_t Take();
    // Marks the first entry with that colour used / free (no-op when absent).
    void MarkUsed(std::int32_t ref);
    void Release(std::int32_t ref);
    bool IsUsed(int index) const { return index >= 0 && index < kSize && m_used[index]; }

private:
    std::array<bool, kSize> m_used{};
};

// Group-list edits shared by the pane and its tests.
namespace zr::profile {

// Removes group `m` and mends the axis links: links above m move down, links
// to m become the group's own index.
void RemoveGroupAt(std::vector<ProfileCurveGroup>& groups, std::size_t m);

// A column was inserted at `position`: channel indices at or above it move up.
void OnChannelInserted(std::vector<ProfileCurveGroup>& groups, int position);

// Column `index` was deleted: its curves go (colours released in `palette`),
// indices above it move down, groups left empty are removed. Returns the
// number of groups removed.
int OnChannelDeleted(std::vector<ProfileCurveGroup>& groups, int index, ZrProfilePalette& palette);

} // namespace zr::profile
