#pragma once
// Colour templates (".tbl" text files, one colour per row, lowest class
// first) and the makers of class boundaries: class i runs from boundary i to
// boundary i + 1 and takes colour i.
#include <QString>
#include <cstdint>
#include <vector>

namespace zr {

// 0x00BBGGRR: red in the lowest byte; 0x1000000 and above means "no colour".
using ColorRef = std::uint32_t;
constexpr ColorRef MakeColorRef(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
constexpr int RedOf(ColorRef c) { return int(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return int((c >> 16) & 0xFF); }

// What reading a template gave.
enum class ColorTemplateStatus {
    Ok,            // header understood; the rows (possibly none) were read
    CannotOpen,    // the file could not be opened
    Unsupported,   // the header names no known colour format
};

struct ColorTemplateResult {
    ColorTemplateStatus status = ColorTemplateStatus::Ok;
    QString english; // empty when Ok
    QString chinese;
    bool Ok() const { return status == ColorTemplateStatus::Ok; }
};

// Reads the template's colours into `colours`, lowest class first. Only a
// readable file with a known header replaces the list (a header without
// colour rows gives an empty list); otherwise the list is left as it was and
// the result says why. Reading stops at the first row that is not whole
// numbers.
ColorTemplateResult ReadColorTemplateFile(const QString& path, std::vector<ColorRef>& colours);

// Stretches (channel-wise averages inserted into the gaps, from the top end
// down) or thins (from the middle up, then every second colour downward) the
// list to `wanted` colours. One colour grows by repeating it; an empty list
// cannot grow; a wanted count below 1 empties the list.
void ResizeColorList(std::vector<ColorRef>& colours, int wanted);

// count + 1 evenly spaced boundaries from minimum to maximum (widened by 0.5
// each way when they are equal); a count below 2 gives just the two ends.
void MakeLinearLevels(double minimum, double maximum, int count, std::vector<double>& levels);

// Boundaries where the cumulative histogram (65536 bins) of the values
// passes each count-th of them; values equal to 4294967295.0 are left out of
// the histogram. Leaves `levels` untouched when there are no values. A count
// below 1 gives the minimum and the maximum.
void MakeEqualizedLevels(const std::vector<double>& values, int count, std::vector<double>& levels);

// Boundaries at sorted-value positions; sorts `values` in place. Leaves
// `levels` untouched when there are no values.
void MakeQuantileLevels(std::vector<double>& values, int count, std::vector<double>& levels);

} // namespace zr
