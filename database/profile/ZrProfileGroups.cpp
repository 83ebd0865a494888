/*
 * Keeps curve groups consistent while groups and database columns come and go, and hands out curve
 * colours. Within a group, channels, colours and series ids match by position, so an entry is
 * removed from all three together. A group's yAxisLink is a position in the group vector and must
 * be renumbered when a group goes. Colours are packed integers with red in the lowest byte.
 */
#include "ZrProfileGroups.h"

#include <algorithm>
#include <cstdlib>

bool ProfileCurveGroup::Holds(int channel) const
{
    return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

std::int32_t ProfileCurveGroup::ColourAt(std::size_t position, std::int32_t fallback) const
{
    // The colour list may be shorter than the channel list; the fallback covers the positions
    // beyond it.
    return position < colours.size() ? colours[position] : fallback;
}

QColor ColourFromRef(std::int32_t ref)
{
    const auto v = static_cast<std::uint32_t>(ref);
    // 0x0035FF gives red 255, green 53, blue 0. The top byte is ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

std::int32_t RefFromColour(const QColor& colour)
{
    const std::uint32_t v = std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8)
        | (std::uint32_t(colour.blue()) << 16);
    return static_cast<std::int32_t>(v);
}

const std::array<std::int32_t, ZrProfilePalette::kSize>& ZrProfilePalette::Colours()
{
    static const std::array<std::int32_t, kSize> kColours = {
        0xFF0000, 0x0000FF, 0x00FF00, 0x0035FF, 0xDA0BFF, 0x00FF00, 0x00AAFF, 0x00FFFF, 0xC8FF00, 0x0015FF,
        0xFF79FF, 0x00FF48, 0xFF5500, 0x0094FF, 0x00E9FF, 0x91FF00, 0x0000FF, 0xFF9FFF, 0x00FF63, 0xFF7F00,
        0x0089FF, 0x00D4FF, 0x3FFF00, 0x3700FF, 0x00FF6D, 0xFFAA00, 0x007FFF, 0x00BFFF, 0x31FF00, 0x6D00FF,
        0x00FF91, 0xFFD400, 0x006AFF, 0x00B4FF, 0x24FF00, 0xB600FF, 0x00FFB6, 0xFFE900, 0x0055FF};
    return kColours;
}

// Returns the first free palette entry and marks it used. Once all are taken it returns a random
// colour with components from 0 to 254, which is recorded nowhere.
std::int32_t ZrProfilePalette::Take()
{
    // Three draws every time, so the random sequence does not depend on
    // whether the palette still had a free colour.
    const int g = std::rand() % 255;
    const int b = std::rand() % 255;
    const int r = std::rand() % 255;
    for (int i = 0; i < kSize; ++i) {
        if (!m_used[i]) {
            m_used[i] = true;
            return Colours()[i];
        }
    }
    return RefFromColour(QColor(r, g, b));
}

void ZrProfilePalette::MarkUsed(std::int32_t ref)
{
    const auto& c = Colours();
    const auto it = std::find(c.begin(), c.end(), ref);
    // A colour outside the palette, such as a random one from Take, leaves the marks unchanged.
    if (it != c.end())
        m_used[std::size_t(it - c.begin())] = true;
}

void ZrProfilePalette::Release(std::int32_t ref)
{
    // The palette holds a few colours twice: free an entry of that colour
    // that is in use, so the other one is not left marked for nothing.
    const auto& c = Colours();
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == ref && m_used[i]) {
            m_used[i] = false;
            return;
        }
    }
}

namespace zr::profile {

// Links above the removed position drop by one, and a link to the removed group becomes the
// group's own new position. With links 0, 1, 1, 3, removing group 1 leaves 0, 1, 2: the third
// group now sits at 1 and links to itself, and the last link follows its target from 3 to 2.
void RemoveGroupAt(std::vector<ProfileCurveGroup>& groups, std::size_t m)
{
    if (m >= groups.size())
        return;
    groups.erase(groups.begin() + std::ptrdiff_t(m));
    const int removed = int(m);
    for (std::size_t j = 0; j < groups.size(); ++j) {
        int& link = groups[j].yAxisLink;
        if (link > removed)
            --link;
        else if (link == removed)
            link = int(j);
    }
}

void OnChannelInserted(std::vector<ProfileCurveGroup>& groups, int position)
{
    if (position < 0)
        return;
    for (ProfileCurveGroup& g : groups) {
        for (int& c : g.channels) {
            // Inserting at 2 turns channels 1, 2, 5 into 1, 3, 6; the column that stood at the
            // position moves up too.
            if (c >= position)
                ++c;
        }
    }
}

int OnChannelDeleted(std::vector<ProfileCurveGroup>& groups, int index, ZrProfilePalette& palette)
{
    if (index < 0)
        return 0;
    int removedGroups = 0;
    // Both loops run backwards so that erasing does not disturb the positions still to be visited.
    // Deleting column 4 from channels 3, 4, 5 first turns 5 into 4, then erases the old 4, leaving
    // 3, 4; each channel is compared once, by its old number.
    for (std::size_t gi = groups.size(); gi-- > 0;) {
        ProfileCurveGroup& g = groups[gi];
        for (std::size_t k = g.channels.size(); k-- > 0;) {
            if (g.channels[k] == index) {
                // Colours and series ids may be shorter than the channels, so each is checked
                // before its entry is erased. The colour is released first, while it can still be
                // read.
                if (k < g.colours.size()) {
                    palette.Release(g.colours[k]);
                    g.colours.erase(g.colours.begin() + std::ptrdiff_t(k));
                }
                if (k < g.seriesIds.size())
                    g.seriesIds.erase(g.seriesIds.begin() + std::ptrdiff_t(k));
                g.channels.erase(g.channels.begin() + std::ptrdiff_t(k));
            } else if (g.channels[k] > index) {
                --g.channels[k];
            }
        }
        if (g.channels.empty()) {
            RemoveGroupAt(groups, gi);
            ++removedGroups;
        }
    }
    return removedGroups;
}

} // namespace zr::profile
