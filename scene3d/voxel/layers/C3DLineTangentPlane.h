#pragma once
// Vertical curtains of a voxel under survey lines. Each chosen line of a
// line database gives a polyline in the horizontal plane (its X and Y
// columns in the voxel's fractional index units); the layer hangs a curtain
// under it from the bottom to the top face of the grid, samples the voxel on
// it and colours each sample by the colour classes of the voxel layer it was
// made from. The stored strips make a saved map draw without the voxel file
// or the database.
//
// The trace of a line: its usable points (neither coordinate the null
// value), thinned to 0.5 index units ("Flight Line") or reduced to its first
// and last usable point ("Preset Line"), optionally prolonged at both ends
// to the edge of the grid, then split wherever it crosses a whole index of x
// and then of y, so that each segment stays within one column of cells. Each
// segment hangs one strip: two triangles per level of cells between the
// levels r and r + 1 (r = 0 .. nz - 1), a level dropped when one of its
// four corners has no value.
//
// Index space as the model's: cell i spans [i, i + 1] and its value stands at
// its centre, so strip vertices sit on the cell faces with the value
// interpolated there, and the rows written to a database are taken at the
// cell centres (r + 0.5) of each trace point.
//
// Two halves as every 3-D layer: CreateFromModel / CreateFromFile compute the
// strips without GL; Build and Draw compile one display list from them and
// Draw compiles again when the strips or the opacity changed. A computation
// that fails or is cancelled leaves the layer as it was.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/Tangent3DAlg.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CArchive;
class ZrDataBase;

namespace zr::scene3d::voxel {

class C3DVoxel;
class VoxelModel;

// A point of the horizontal index plane.
struct LineSlicePoint {
    double p = 0, q = 0;
    bool operator==(const LineSlicePoint&) const = default;
};

// Codes of the layer's settings (the dialog's list positions).
inline constexpr int kLineSliceAllLines = 0, kLineSliceSelectedLines = 1, kLineSliceListedLines = 2;
inline constexpr int kLineSliceFlightLine = 0, kLineSlicePresetLine = 1;
// The thinning tolerance of a flight line, in index units.
inline constexpr double kLineSliceTolerance = 0.5;

// Prolongs both ends of a polyline of at least two points to the edge of the
// index box [0, nx] × [0, ny]: at the start along the first segment (the
// side of constant p first, then of constant q), at the end along the last.
// An end whose first two points do not both lie in the box, or whose
// segment runs parallel to the side it would meet, is left as it is.
void ExtendLineSlicePolyline(std::vector<LineSlicePoint>& points, int nx, int ny);

// Inserts a point wherever a segment crosses a whole value of p (all
// segments), then of q. A segment that starts on a whole value gets a copy
// of its start. Whole values farther than one cell outside the grid
// ([-1, nx + 1], [-1, ny + 1]) are not inserted: the voxel has no value
// there, and a trace far from the grid would otherwise grow without bound.
void InsertLineSliceCrossings(std::vector<LineSlicePoint>& points, int nx, int ny);

// The strip under the segment P -> Q: a horizontal unit normal (0 when P and
// Q coincide) and six vertices per level r = 1 .. nz whose four corners all
// have a value: (P, r-1), (Q, r-1), (Q, r), (Q, r), (P, r), (P, r-1), each
// with its value and class colour.
SliceMesh MakeLineSliceStrip(const VoxelModel& model, const LineSlicePoint& from, const LineSlicePoint& to);

// The database rows of one trace: for each point in order and each level
// r = 0 .. nz - 1 with a value at the cell centre r + 0.5, the world X, Y and
// Z of that place and the value. The four arrays are replaced.
void MakeLineSliceRows(const VoxelModel& model, const std::vector<LineSlicePoint>& trace, std::vector<double>& x,
                       std::vector<double>& y, std::vector<double>& z, std::vector<double>& value);

// One line of the source as the computation needs it.
struct LineSliceSourceLine {
    QString type;   // the line's type (first part of its name)
    QString number; // its number
    std::vector<double> x, y;
};
// Reads line `index` of the source into `line` (its two coordinate columns
// whole); false when the source has no such line.
using LineSliceLineReader = std::function<bool(int index, LineSliceSourceLine& line)>;

// The final trace of a line that hung a curtain, for the database output.
struct LineSliceTrace {
    QString type, number;
    std::vector<LineSlicePoint> points;
};
// Writes the traces' rows (MakeLineSliceRows) somewhere, after the strips
// are computed and before the layer takes them; false abandons the
// computation (the user cancelled): the layer then stays as it was.
using LineSliceWriter = std::function<bool(const VoxelModel& model, const std::vector<LineSliceTrace>& traces)>;

class C3DLineTangentPlane : public C3DLayer {
public:
    C3DLineTangentPlane();
    // Deletes the display list inside a context scope of the scene.
    ~C3DLineTangentPlane() override;

    // "3DLineTangentPlane_1.0.0" after the layer base. Another name, a newer
    // version or counts that break what drawing relies on (colours per
    // vertex, whole triangles) throw the bad schema exception.
    bool Serialize(CArchive& ar) override;
    // Compiles the display list when GL is at hand; true without GL (Draw
    // compiles later). False when no list can be made.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Douglas-Peucker thinning of index points. An empty list stays and
    // gives 1; a list whose points all equal the first stays and gives 0.
    // Otherwise the first and the last point are kept and, between the
    // first and the last point that differs from the first, every point
    // farther than `tolerance` (strictly) from the chord of its span; ties go
    // to the first point. Gives 1.
    static int SimplifyPolyline(std::vector<LineSlicePoint>& points, double tolerance);

    // The voxel file, render method, colour path and classes of a voxel layer.
    void TakeSource(const C3DVoxel& source);

    // The indices of the chosen lines in order: all, the selected ones
    // (`selected`), or the line list; none for another code. Listed indices
    // outside [0, lineCount) are left out.
    std::vector<int> ChosenLines(int lineCount, const std::function<bool(int)>& selected) const;

    // Computes the strips of the chosen lines from a loaded model (whose
    // classes the layer's replace), hands the traces to `write` when given,
    // then takes the strips and builds. Reads each chosen line once. False
    // when the user cancelled (the layer stays as it was).
    bool CreateFromModel(int lineCount, const std::function<bool(int)>& selected, const LineSliceLineReader& read,
                         VoxelModel& model, const LineSliceWriter& write = {});
    // The same over a line database: each chosen line's X and Y columns are
    // read whole, once.
    bool CreateFromModel(ZrDataBase& source, VoxelModel& model, const LineSliceWriter& write = {});
    // Reads VoxelPath, then CreateFromModel. False when the file cannot be
    // read (the message in LastError(); nothing written) or the user
    // cancelled (LastError() empty).
    bool CreateFromFile(ZrDataBase& source, const LineSliceWriter& write = {});

    // Takes over another layer's settings, geometry, classes and strips (as
    // new strips); name, visibility, opacity and vertical placement stay.
    void ReplaceContents(C3DLineTangentPlane&& built);

    QString LastError() const { return m_lastError; }
    // The generation of the strips (0: none yet) and the one the list holds.
    std::uint64_t StripGeneration() const { return m_generation; }
    std::uint64_t CompiledGeneration() const { return m_compiledGeneration; }
    float CompiledOpacity() const { return m_compiledOpacity; }
    unsigned DisplayList() const { return m_list; }

    QString VoxelPath;
    std::int32_t RenderMethod = 0; // the source voxel layer's; kept and stored
    QString ColorPath;             // likewise
    std::vector<std::uint32_t> ClassColors; // not stored
    std::vector<double> ClassBreaks;        // not stored
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    QString SourcePath; // the line database the lines came from
    std::int32_t XChannel = 0, YChannel = 0;
    std::int32_t LineSelect = kLineSliceAllLines;
    std::int32_t BaseLine = kLineSliceFlightLine;
    std::int32_t Extension = 0;
    std::vector<std::int32_t> LineList;
    // One strip per trace segment; vertices in index units of the regular
    // lattice (world = corner + index × cell size).
    std::vector<SliceMesh> Strips;

private:
    bool Compile();

    QString m_lastError;
    std::uint64_t m_generation = 0;
    std::uint64_t m_compiledGeneration = 0;
    float m_compiledOpacity = -1.0f; // nothing compiled yet
    unsigned m_list = 0;
};

// The trace of one source line under the layer's settings on a model's grid
// (fewer than two points: no curtain).
std::vector<LineSlicePoint> MakeLineSliceTrace(const VoxelModel& model, const LineSliceSourceLine& line, int baseLine,
                                               bool extend);

// The layer factory's entry for code 18; calling it again changes nothing.
void RegisterLineSlice3DLayer();

} // namespace zr::scene3d::voxel
