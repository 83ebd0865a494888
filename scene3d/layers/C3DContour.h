#pragma once
// The contour lines of one grid draped over another: every vertex takes its
// height from the surface grid. Every fifth level (and the top of the
// range) is drawn twice as wide, and those lines may carry their level as a
// label at the straightest vertex of their second half.
//
// The features hold world coordinates in double. Lines and labels are
// compiled into one display list of floats relative to the layer's anchor
// (the minimum corner of its extent, subtracted in double), placed with
// glTranslated; the list is compiled again only when the lines, colour,
// width, opacity, labels or the label height the view's zoom gives change,
// so a frame costs one call.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CArchive;

namespace zr::scene3d {

// One label of a compiled layer: its text at a point relative to the anchor.
struct ContourLabel {
    float x = 0, y = 0, z = 0;
    QString text;
};

// What the display list is compiled from (no GL needed).
struct ContourGeometry {
    std::vector<float> vertices;             // x y z relative to the anchor
    std::vector<std::uint32_t> majorSegments; // GL_LINES index pairs, drawn 2 × LineWidth
    std::vector<std::uint32_t> minorSegments; // drawn LineWidth
    std::vector<ContourLabel> labels;
};

class C3DContour : public C3DLayer {
public:
    C3DContour();
    // Deletes the display list inside a context scope of the scene.
    ~C3DContour() override;

    // "3DContour_2.0.0" after the layer base; versions up to 1.0.0 go to
    // LoadOldVersion. Counts are checked against the bytes left: a damaged
    // record is refused with a message naming the layer (C3DMapReadError).
    bool Serialize(CArchive& ar) override;
    void Draw(const D3Point& origin) override;
    // Extent with its Z range held to [RangeMin, RangeMax], then mapped.
    D3DBox GetExtent() const override;
    bool LoadOldVersion(CArchive& ar, int version);

    // Reads both grids (once when the paths are the same), traces the
    // contour grid at every multiple of ContourInterval with heights from the
    // surface grid and sets Extent from the surface grid. On failure the
    // user is told ("Failed to open grid file!", "Failed to trace
    // contour!") and false returned; a refused level count returns false
    // silently (LastBuildDeclined). The progress display ends either way.
    bool BuildFromGrids(const QString& contourPath, const QString& surfacePath);
    // Asked with the number of levels before tracing; false stops the build.
    void SetLevelCountCheck(std::function<bool(double levels)> check) { m_levelCheck = std::move(check); }
    bool LastBuildDeclined() const { return m_declined; }

    // Takes ownership; null is ignored.
    void AddFeature(std::unique_ptr<C3DCurveFeature> feature);
    int GetFeatureCount() const { return int(m_features.size()); }
    // Null outside [0, count).
    C3DCurveFeature* GetFeature(int i) const;
    void ClearFeatures();

    // Lines and labels as they would be compiled now, relative to Anchor().
    ContourGeometry Geometry() const;
    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    // The height in pixels labels are drawn at for a view zoom.
    int LabelPixelHeight(float zoom) const;
    // How many times the display list was compiled (tests).
    int CompileCount() const { return m_compiles; }

    QString ContourGrid;
    QString SurfaceGrid;
    double ContourInterval = 100.0;
    double LineWidth = 1.0;
    std::int32_t LineColor = 0; // 0x00BBGGRR
    std::int32_t IsLabel = 1;
    double LabelSize = 15.0;

private:
    void ReleaseGl();
    void Compile(int labelPixels);

    std::vector<std::unique_ptr<C3DCurveFeature>> m_features;
    std::function<bool(double)> m_levelCheck;
    bool m_declined = false;

    // The display list and what it was compiled from.
    struct CompiledState {
        std::uint64_t generation = 0;
        std::int32_t color = 0;
        double width = 0;
        float opacity = 0;
        std::int32_t label = 0;
        int labelPixels = 0;
        double rangeMin = 0, rangeMax = 0;
        bool operator==(const CompiledState&) const = default;
    };
    std::uint64_t m_generation = 1; // bumped whenever the features change
    unsigned m_list = 0;
    CompiledState m_compiled;
    int m_compiles = 0;
};

// The rules of drawing a level, apart from GL. A level is major when
// (int)((level - zMinimum) / interval) is a multiple of 5, or when it equals
// zMaximum; such lines are wide and may be labelled.
bool IsMajorContourLevel(double level, double zMinimum, double zMaximum, double interval);
// The label of a level: the level truncated toward zero ("%d").
QString ContourLabelText(double level);
// The label height for a zoom and label size, held to [1, 30] pixels.
int ContourLabelPixels(float zoom, double labelSize);
// Where a label sits vertically: z held to [rangeMin, rangeMax] (rangeMin
// when the range is inverted).
double ContourLabelHeight(double z, double rangeMin, double rangeMax);
// The number of levels at multiples of `interval` within [zMinimum, zMaximum].
double ContourLevelCount(double zMinimum, double zMaximum, double interval);

// One twentieth of the range rounded down to a step of the range's decade
// (1000 gives 50, 123.4 gives 6), in 64-bit so that ranges above 4.29e6 do
// not overflow; 0 for an empty, inverted or non-finite range.
double SuggestContourSpacing(double minimum, double maximum);

// The layer factory's entry for code 2.
void RegisterContourLayer();

} // namespace zr::scene3d
