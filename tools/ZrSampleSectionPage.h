#pragma once
// What the sample section maps share: the EM sample's columns, a new page
// with its paper and main view, and saving it fitted into the window the
// workstation opens on a small screen.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class ZrLine;

namespace zr {

namespace model {
class ZrSecBasemap;
}

// The columns of an EM line the sample's sections are drawn from: plan X
// and Y, elevation, and the "Depth", "Res", "Time" and "Decay" arrays.
struct SampleEmColumns {
    int x = -1, y = -1, elevation = -1;
    std::vector<std::int32_t> depths, values;
    std::vector<std::int32_t> times, decays;
};
// False when X, Y or a matching pair of depth and resistivity arrays is missing.
bool FindSampleEmColumns(ZrLine& line, SampleEmColumns& out);

// A page for `path` on paper `width` x `height` cm (`landscape` as the page
// setup's layout), scale 1, its page and data rectangles inside `margin`, and
// its main view named after the file.
std::unique_ptr<model::ZrSecBasemap> NewSampleSectionPage(const QString& path, const QString& paper, bool landscape,
                                                          double width, double height, double margin);

// Fits the page into a 740 x 560 pixel window at 96 dpi and saves it as a
// section map at `path`; false with the reason in `error`.
bool SaveSampleSectionPage(std::unique_ptr<model::ZrSecBasemap> page, const QString& path, QString& error);

} // namespace zr
