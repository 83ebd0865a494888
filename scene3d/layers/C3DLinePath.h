#pragma once
// The survey lines of a line database as 3-D polylines: one curve per
// selected line through its X, Y and Z columns (or one constant height), in
// one colour and width, optionally labelled at one or both ends with the
// line's identity.
//
// Curves hold world coordinates in double, each as the three columns read
// from its line with the null rows taken out (no copy into another form).
// Strips and labels are compiled into one display list of floats relative
// to the layer's anchor (the minimum corner of its extent, subtracted in
// double) and placed with glTranslated; the list is compiled again only
// when the curves, colour, width, opacity, smoothing or label height
// change, so a frame is one call. Label images come from the 3-D text cache.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class ZrDataBase;
class ZrLine;

namespace zr::scene3d {

// What the display list is compiled from (no GL needed).
struct LinePathGeometry {
    std::vector<float> vertices;      // x y z relative to the anchor, strip after strip
    std::vector<std::int32_t> first;  // first vertex of each strip (strips of at least one point)
    std::vector<std::int32_t> count;  // its vertex count
    struct Label {
        float x = 0, y = 0, z = 0;    // relative to the anchor
        QString text;
    };
    std::vector<Label> labels;
};

class C3DLinePath : public C3DLayer {
public:
    C3DLinePath();
    // Deletes the display list inside a context scope of the scene.
    ~C3DLinePath() override;

    // "3DLinePath_1.2.0" after the layer base; 1.0.x and 1.1.x are read
    // (older files carry no labels, 1.0.x no smoothing value: such layers
    // draw smoothed and unlabelled). Counts are checked against the bytes
    // left and label points against label texts before anything is kept: a
    // damaged record is refused with a message naming the layer
    // (C3DMapReadError) and the layer stays as it was.
    bool Serialize(CArchive& ar) override;
    void Draw(const D3Point& origin) override;
    // Extent with z mapped by the vertical placement.
    D3DBox GetExtent() const override;

    // Rebuilds curves, labels and extent from the selected lines of `db`
    // with the fields set, one bulk read per column and line. False for a
    // null database or when the user cancels the progress: the layer then
    // keeps what it held (the new curves replace the old only when whole).
    bool BuildFromDatabase(ZrDataBase* db);

    // The label text of a line for a LabelFormat code (empty for unknown codes).
    static QString LabelText(const ZrLine& line, int format);
    // Where the labels of a curve from `start` to `end` go by `location`
    // (0 both ends, 1 the top/right end, 2 the lower/left end; others none).
    static std::vector<D3Point> LabelAnchors(const D3Point& start, const D3Point& end, int location);

    int GetCurveCount() const { return int(Curves.size()); }
    // 0 outside [0, count).
    int GetCurvePointCount(int i) const;
    // The points of curve i (a copy); empty outside [0, count).
    std::vector<D3Point> CurvePoints(int i) const;
    // Appends a curve of those points (readers and tests); null is ignored.
    void AddCurve(std::unique_ptr<C3DCurve> curve);
    void ClearCurves();
    const std::vector<D3Point>& GetLabelPoints() const { return LabelPoints; }
    const std::vector<QString>& GetLabelTexts() const { return LabelTexts; }
    // Replaces the labels; texts and points are paired by index (the
    // shorter list decides how many).
    void SetLabels(std::vector<D3Point> points, std::vector<QString> texts);

    // Strips and labels as they would be compiled now, relative to Anchor().
    LinePathGeometry Geometry() const;
    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    // How many times the display list was compiled (tests).
    int CompileCount() const { return m_compiles; }

    std::int32_t XChannel = 0, YChannel = 1, ZChannel = -1;
    double ZConstant = 0.0;          // used when ZChannel is -1; not stored
    double LineWidth = 1.0;
    std::int32_t LineColor = 0;      // 0x00BBGGRR
    std::int32_t Smooth = 0;         // 0 smoothed lines, 1 not
    std::int32_t DrawLabel = 0;      // 0 none, 1 labels
    std::int32_t LabelFormat = 3;
    std::int32_t LabelLocation = 0;
    double FontSize = 20.0;

private:
    void ReleaseGl();
    void Compile();

    // One line's points as parallel columns of equal length.
    struct PathColumns {
        std::vector<double> x, y, z;
    };
    std::vector<PathColumns> Curves;
    std::vector<D3Point> LabelPoints;
    std::vector<QString> LabelTexts;

    struct CompiledState {
        std::uint64_t generation = 0;
        std::int32_t color = 0;
        double width = 0;
        float opacity = 0;
        std::int32_t smooth = 0;
        int fontPixels = 0;
        bool operator==(const CompiledState&) const = default;
    };
    std::uint64_t m_generation = 1; // bumped whenever curves or labels change
    unsigned m_list = 0;
    CompiledState m_compiled;
    int m_compiles = 0;
};

// The layer factory's entries for codes 8 (line paths) and 19 (XYZ labels).
void RegisterLinePathLayers();

} // namespace zr::scene3d
