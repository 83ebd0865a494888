#pragma once
// Contour lines over a section grid: the grid's file traced at a list of
// levels, the lines mapped into the grid's plotting rectangle on the page,
// optionally smoothed, each level with its own colour and width, and value
// labels cut into the lines of the levels flagged for labels. The contour
// dialogs fill the settings and call CreateFromGrid; nothing else makes the
// features.
#include "map/items/ContourLabels.h"
#include "section/layers/CSecBaseGroup.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::section {

class CSectionGrid;

class CSectionContour : public CSecBaseGroup {
public:
    // Written as "SectionContour_1.1.0"; a 1.0.0 record holds only the frame.
    static constexpr int kArchiveVersion = 10100;
    static constexpr int kVersionSettings = 10100;
    // More levels than this cannot come from the dialogs.
    static constexpr int kMaxLevelCount = 1 << 24;
    // Label colour that means "the colour of the labelled line".
    static constexpr std::int32_t kLineColor = 0x1000000;
    // Levels closer than this to a listed level take its attributes.
    static constexpr double kLevelTolerance = 0.00001;
    // The spline tension every contour line is drawn with.
    static constexpr double kTension = 0.3;
    // Labelling methods.
    enum : std::int32_t { kUpGradient = 0, kUpOnMap = 1, kUpGradientStraight = 2, kUpOnMapStraight = 3 };

    // Type 34, page units, empty texts and lists, an empty frame rectangle.
    CSectionContour();
    ~CSectionContour() override;
    // The base part, the frame and every field below.
    CSectionContour& operator=(const CSectionContour& other);

    // ---- label settings ----
    double LabelSize = 1.0;             // text height, millimetres
    QString LabelFont;                  // face name (at most 31 characters are used)
    std::int32_t LabelColor = kLineColor;
    std::int32_t LabelBold = 0;         // not 0: weight 700, else 400
    std::int32_t LabelDecimal = 0;      // decimal places of the label values
    std::int32_t LabelType = kUpGradient;
    // ---- what the lines are built from ----
    QString GridName;                   // name of the section grid layer
    std::int32_t Smoothing = 0;         // 1: smooth the lines after mapping them
    std::int32_t ColorScheme = 0;       // kept for the dialog
    QString ColorTemplate;              // kept for the dialog (full path)
    std::int32_t ColorTransform = 0;    // kept for the dialog
    std::int32_t GradeCount = 0;        // kept for the dialog
    // Parallel lists by level index, in the dialog's row order.
    std::vector<double> Levels;
    std::vector<std::int32_t> LevelColors;
    std::vector<bool> LevelLabels;
    std::vector<double> LevelWidths;

    // Base record, then "SectionContour_1.1.0" with every setting and the
    // frame. Reads 1.0.0 (frame only: the settings stay as they are) and
    // 1.1.0; counts through ReadCount. Another name (any case), a newer
    // version or a damaged record throws CArchiveException(badSchema) and
    // leaves the layer's own fields as they were. Every curve read gets the
    // tension 0.3 again, which the curve record does not keep.
    void Serialize(CArchive& ar) override;

    // Traces the grid's file at Levels into the grid's frame (the full cell
    // width: the frame spans columns x cell size), smooths, labels and takes
    // the grid's frame. The new lines and labels replace the layer's only
    // when tracing succeeded: without a grid, image or readable grid file,
    // or when the trace was cancelled, the answer is false and the layer
    // keeps its features and frame. A cancel while labelling leaves the
    // remaining lines whole and still succeeds.
    bool CreateFromGrid(const CSectionGrid* grid);

    // Cuts the lines of the levels flagged for labels and places the labels,
    // spaced along each line, on straight stretches, apart from one another.
    // The lookup is the benchmark's knob; the layer always uses the grid.
    void LabelContours(zr::items::LabelLookup lookup = zr::items::LabelLookup::Grid);

    // Why the last CreateFromGrid failed (empty after a success).
    QString GetBuildMessage() const { return m_buildMessage; }

private:
    QString m_buildMessage;
};

} // namespace zr::section
