#pragma once
// The colour-bar legend of a grid layer: a bar on the page divided into one
// box per colour of the grid's colour template, value labels at the box
// boundaries, an optional title and an outline. It follows its grid layer by
// name, so renaming the grid renames the link.
//
// Callers fill the colour and value lists (FillFromGridImage does it from the
// grid's image) and the layout fields, then BuildLegend draws the legend
// anew. A loaded legend draws from its stored features without a rebuild.
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include <QString>

#include <cstdint>
#include <vector>

class CmImage;

namespace zr::items {

class CLegend : public zr::model::CBaseGroup, public zr::model::ZrGridNameLink {
public:
    // Written as "Legend_1.2.0". Older records: 1.1.0 added the layout
    // fields (view id .. orientation), 1.1.1 the reserved fields and the bar
    // rectangle, 1.2.0 the frame style, rounding, label count and ends.
    static constexpr int kArchiveVersion = 10200;
    static constexpr int kVersionLayout = 10100;
    static constexpr int kVersionBarRect = 10101;
    static constexpr int kVersionStyle = 10200;
    // More entries than any colour template holds.
    static constexpr int kMaxEntries = 1 << 20;

    // Type code 3, page units, view "Base Map", editable; the defaults below.
    CLegend();
    ~CLegend() override;
    // The base part (CBaseGroup::Copy) and every field below. Assigning a
    // legend to itself does nothing.
    CLegend& operator=(const CLegend& other);

    // On section maps the id of the view whose grid the legend shows.
    std::int32_t LinkedViewId = -1;
    QString GridName;
    QString Title;            // empty: no title
    double TextSize = 2.0;    // title and labels, millimetres
    std::int32_t Decimals = 0; // 8 or more: exponent form
    double Height = 2.0;      // bar extent along y, page units
    double Width = 4.0;       // bar extent along x, page units
    double X = 0.0;           // upper-left corner of the bar (page y grows down)
    double Y = 0.0;
    std::int32_t Orientation = 0; // 0 vertical, 1 horizontal
    // 0 outline and box borders, 1 outline only, 2 neither, 3 boxes bordered
    // in their own colour and tick lines at the labels.
    std::int32_t FrameStyle = 0;
    std::int32_t Rounding = 0;       // 0 none, 1 units ... 5 ten-thousands
    std::int32_t MaxLabelCount = 10; // beyond 1.3 times this, rounded positions
    std::int32_t Ends = 0;           // labels dropped: 1 last, 2 first, 3 both
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 0;
    zr::model::D2DBox BarRect; // set by BuildLegend
    // One colour (0x00BBGGRR) per box, and the boundaries: the grid's
    // minimum, then the upper end of each colour's range.
    std::vector<std::int32_t> Colors;
    std::vector<double> Values;

    // Base record, then the legend's record. Storing always writes 1.2.0.
    // Loading reads every older version (fields it lacks keep their
    // defaults) and appends the stored lists; a wrong name, a newer version
    // or a damaged record throws CArchiveException and leaves the legend's
    // own fields as they were.
    void Serialize(CArchive& ar) override;

    // Clears the features and draws the bar, its boxes, labels, ticks and
    // title from the fields. A vertical legend reverses both lists (the top
    // box shows the last colour). Sets the bar rectangle. Always true.
    bool BuildLegend();

    // Empties both lists and fills them from the image's colour template:
    // the grid's minimum, then per colour its value and the upper end of its
    // class. An image without classes leaves them empty.
    void FillFromGridImage(const CmImage& image);
    // Brings the legend in line with a recoloured grid: when its colours
    // are not the image's template colours, one for one (a list of another
    // length differs too), fills it from the image and builds it again.
    // True when it did.
    bool FollowGridImage(const CmImage& image);

    // It draws its features and nothing else.
    bool CanDrawInBands() const override { return true; }

    QString GetLinkedGridName() const override { return GridName; }
    void SetLinkedGridName(const QString& name) override { GridName = name; }

protected:
    // The bar's corner (and its rectangle) follow the group.
    void OffsetOwnGeometry(double dx, double dy) override;
    // The corner maps like every coordinate; width and height scale by sx, sy.
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    void CopyOwnFields(const CLegend& other);
};

// The value rounded as a legend label asks: choice 1 to units, 2 to tens,
// 3 hundreds, 4 thousands, 5 ten-thousands (halves upward); any other choice
// leaves it unchanged.
double LegendRoundValue(double value, int choice);

// Indices into a value list of `valueCount` entries that get a label: all of
// them when they are at most 1.3 x maxLabelCount, else the whole-number ticks
// of the database library's axis ticks over 0 .. valueCount - 1 that lie in
// that range, with the last index always among them; then `ends` drops the
// last (1, 3) and the first (2, 3). Ascending.
std::vector<int> LegendLabelPositions(int valueCount, int maxLabelCount, int ends);

// The printf format of the labels: "%1e" from 8 decimals on, else fixed with
// that many decimals (negative counts as 0).
QString LegendLabelFormat(int decimals);

} // namespace zr::items
