#pragma once
// The contour layer of a plan map: the settings a contour dialog gives it,
// the lines and filled bands traced from one grid file with those settings,
// the lines as traced (kept to undo labels) and the outline that clips the
// layer when it is drawn.
//
// The map file keeps the features, the traced lines and the outline; the
// settings live only as long as the layer object (a layer read from a map
// cannot be rebuilt from the file alone).
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zr::items {

class CContour : public zr::model::CBaseGroup {
public:
    // Written as "MapContour_2.0.0".
    static constexpr int kArchiveVersion = 20000;
    // The traced lines are written in this feature layout.
    static constexpr int kLabelCurveFeatureVersion = 20001;
    // 1.x records: the label curves from above 1.0.0, the outline from 1.1.0.
    static constexpr int kVersionFirst = 10000;
    static constexpr int kVersionOutline = 10100;
    // Size of the old settings block after its string.
    static constexpr int kLegacySettingsBytes = 296;
    static constexpr int kMaxOutlinePoints = 1 << 24;
    static constexpr int kMaxLabelCurves = 1 << 26;

    // Type code 2, data coordinates, editable, empty strings and lists.
    CContour();
    ~CContour() override;
    // The base part (CBaseGroup::Copy) and every field below, the traced
    // lines as deep copies. Assigning a layer to itself does nothing.
    CContour& operator=(const CContour& other);

    // ---- settings ----
    QString GridName;
    std::int32_t LevelMethod = 0;
    double MinimumLevel = 0.0;
    double MaximumLevel = 0.0;
    double ContourInterval = 1.0;
    std::int32_t MajorContours = 0;
    bool Polygon = false;
    std::int32_t ColorModePolygon = 0;
    std::int32_t ColorModeLine = 1;
    QString ClrTblName;
    std::int32_t SmoothType = 0;
    double MajorLineWidth = 0.2;
    std::int32_t MajorLineID = -1;
    std::int32_t MajorLineColor = 0;
    bool MajorLabel = true;
    double MinorLineWidth = 0.1;
    std::int32_t MinorLineID = -1;
    std::int32_t MinorLineColor = 0;
    bool MinorLabel = false;
    double LabelSize = 1.0;
    QString LabelFont;
    std::int32_t LabelColor = 0;
    bool LabelBold = false;
    std::int32_t LabelDecimal = 1;
    std::int32_t LabelType = 1;
    std::vector<double> LevelValues;
    std::vector<std::int32_t> LevelFillColors;
    std::vector<std::int32_t> LevelLineColors;
    std::vector<double> LevelLineWidths;
    std::vector<std::int32_t> LevelLineStyles;
    std::vector<bool> LevelLabels;
    QString GridProj4;
    std::vector<std::int32_t> LineBandColors;
    std::vector<double> LineBandLevels;
    std::vector<std::int32_t> FillBandColors;
    std::vector<double> FillBandLevels;
    // Deep copies of the lines as traced; neither drawn nor hit-tested.
    std::vector<zr::model::D2CurveFeature> LabelCurves;
    // Clip polygon in the layer's coordinates.
    std::vector<zr::model::D2DPoint> ClipOutline;

    // Base record, then the layer's record. Storing always writes 2.0.0.
    // Loading reads 2.0.0 and the 1.x layouts (their settings block is
    // skipped); a wrong name, a newer version or a damaged record throws
    // CArchiveException and leaves the layer's own fields as they were.
    void Serialize(CArchive& ar) override;

    // Traces the grid file with the settings, keeps the lines as traced in
    // LabelCurves, then labels them (PlaceLabels' rules, on the new lines
    // before they join the layer) when a label flag asks for it. The new
    // lines, labels and bands (and the grid's coordinate system and colour
    // bands) replace the layer's only when the whole build succeeded: on any
    // failure (grid unreadable, levels refused, cancel while tracing or
    // labelling) the layer keeps everything it held and the answer is false.
    bool BuildContour();

    // ---- labels (ContourLabels.cpp) ----
    // Labels the layer's curves by its label settings at its page's scale:
    // spaced along every line, on straight stretches, apart from the labels
    // already there, each cutting a gap into its line. False when the user
    // cancelled on the progress display (what was placed stays). A layer off
    // a page places nothing.
    bool PlaceLabels();
    // Labels the contours where the curves of `lineLayer` cross them (every
    // (labelSpace + 1)-th level of a guide segment when labelSpace >= 2),
    // `sizeMm` high with `decimals` places, cutting a gap under each label.
    // When the layer has labels already, `clearPastLabels` is asked first:
    // true clears them and puts the lines back as traced. Null lineLayer:
    // nothing happens.
    void EditLabels(const zr::model::CBaseGroup* lineLayer, int labelSpace, double sizeMm, int decimals,
                    const std::function<bool()>& clearPastLabels);
    // Deletes every annotation of the layer.
    void ClearLabels();
    // True when the settings label some level (a major or minor flag, or a
    // flagged custom level).
    bool WantsLabels() const;
    // True when the last BuildContour stopped because the level check below
    // refused the levels (nothing was traced, the layer is unchanged).
    bool LastBuildDeclined() const { return m_declined; }
    // Asked by BuildContour once the grid is read, before tracing, with the
    // number of levels the settings give over the grid's values; false stops
    // the build. The progress display is closed before it is asked, so the
    // check may put a question to the user. Empty: no check.
    using LevelCountCheck = std::function<bool(double levels)>;
    void SetLevelCountCheck(LevelCountCheck check) { m_levelCheck = std::move(check); }
    // The number of levels the settings give between `zMin` and `zMax`
    // (interval and exponential levels as the tracer makes them, the custom
    // list as it is); infinity when the settings give no finite count, 0
    // for an empty range.
    double LevelCount(double zMin, double zMax) const;
    // Empties LabelCurves and appends a deep copy of every curve, in order.
    void SaveLabelCurves();

    // Takes the owner page's frame outline as the clip outline when the
    // layer is in data coordinates and has none yet; once taken it stays
    // (and is stored with the map).
    void PrepareForDraw() override;
    // Culls against the visible page; a masked layer draws clipped by its
    // mask only; otherwise by ClipOutline (taken through PrepareForDraw when
    // still missing) when it has three points, else unclipped.
    bool DrawClipped(QPainter* dc, zr::model::MapDrawContext* ctx) override;
    // Its drawing reads the prepared outline and features only.
    bool CanDrawInBands() const override { return true; }

    // The vertex conversion the build uses for a geographic grid on a
    // projected page; false for a vertex that cannot be converted. Empty
    // (the default) takes the page's system through the coordinate library.
    using VertexTransform = std::function<bool(double& x, double& y)>;
    void SetVertexTransformForBuild(VertexTransform transform) { m_transform = std::move(transform); }

protected:
    // The lines as traced and the clip outline are in the layer's
    // coordinates: they move and scale with its features.
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    VertexTransform m_transform;
    LevelCountCheck m_levelCheck;
    bool m_declined = false;
};

// Moves a contour layer's clip outline from map to page units (the page
// converter of its clones).
void ConvertContourOutlineToPage(zr::model::CBaseGroup& clone, const zr::model::MapDrawContext& ctx);

} // namespace zr::items
